#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One name and value of a form.
using TFormField = std::pair<std::string_view, std::string_view>;

// The fields as an application/x-www-form-urlencoded body: "name=value"
// joined by "&", every byte other than letters, digits and "*-._" written
// as "%XX" (upper-case hex), a space as "+".
std::string FormEncode(const std::vector<TFormField>& fields);
