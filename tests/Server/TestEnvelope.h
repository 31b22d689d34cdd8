// The client's request envelope, written independently of the server for its tests: members in
// order ("request", the parameters, "request_id" as text, "request_time" local, then the signature),
// no whitespace, the client's own escaping (quote, backslash, \t \n \r \f \b, \u00xx below U+0020,
// \u0085 \u2028 \u2029; everything else raw), signed with SHA-1 over the text plus the secret.
#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace ServerTests {

using Parameters = std::vector<std::pair<std::string, std::string>>;

std::string EscapeForEnvelope(const std::string& p_text);
std::string LocalRequestTime(std::time_t p_moment = std::time(nullptr));

// The finished, signed envelope text.
std::string SignedEnvelope(const std::string& p_request, int p_requestId, const Parameters& p_parameters,
                           const std::string& p_secret, const std::string& p_requestTime = LocalRequestTime());

}  // namespace ServerTests
