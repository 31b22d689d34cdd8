// Keeps the access token out of log text: every "access_token" member of a JSON text (an envelope
// or an answer, whole or not) has its value replaced by an empty string. Text without such a member
// comes back unchanged.
#pragma once

#include <string>
#include <string_view>

std::string RedactAccessToken(std::string_view p_text);
