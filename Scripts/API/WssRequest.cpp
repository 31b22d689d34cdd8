/*
 * Turns a request name, an id and parameters into the signed text that is sent. The constructor
 * checks the parameters, collects the members in one ordered list, writes it out, hashes that text
 * with the signing secret, then appends the signature and writes the list again. The two static
 * factories bypass this and only fill in the public fields.
 */
#include "Scripts/API/WssRequest.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/Core/DateTime.h"
#include "Platform/Runtime/BuildSettings.h"
#include "Scripts/API/EnvelopeWriter.h"
#include "Scripts/Util/ToSha1.h"

namespace {
constexpr std::string_view kReservedKeys[] = {"request", "request_id", "request_time", "request_signature"};
}

std::string_view WssRequest::SigningSecret() { return Platform::BuildSettings::kSigningSecret; }

WssRequest::WssRequest(std::optional<std::string> p_request, std::int32_t p_requestId, const RequestParameters& p_parameters)
    : Request(p_request.value_or("")), RequestId(p_requestId) {
    // Checked before anything is collected; each key is compared with the ones before it, so a, b,
    // a throws at the third.
    for (std::size_t i = 0; i < p_parameters.size(); ++i) {
        const std::string& key = p_parameters[i].first;
        if (std::find(std::begin(kReservedKeys), std::end(kReservedKeys), key) != std::end(kReservedKeys)) {
            throw std::invalid_argument("request parameter \"" + key + "\" is a name the envelope reserves");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (p_parameters[j].first == key) throw std::invalid_argument("request parameter \"" + key + "\" given twice");
        }
    }
    // Request took its copy in the initialiser list, so p_request may be moved from here. A null
    // name leaves Request empty but stays null in the envelope.
    originalParam.emplace_back("request", std::move(p_request));
    for (const auto& [key, value] : p_parameters) originalParam.emplace_back(key, value);
    originalParam.emplace_back("request_id", std::to_string(p_requestId));
    // Read once and stored as text, so the signed and the sent envelope carry the same time.
    originalParam.emplace_back("request_time", Platform::LocalNowText(Platform::kDateTimePattern));
    const std::string signedText = EnvelopeWriter::Write(originalParam);
    const std::string signature = ToSha1::Sha1Sum(signedText + std::string(SigningSecret()));
    originalParam.emplace_back("request_signature", signature);
    RequestMessage = EnvelopeWriter::Write(originalParam);
}

WssRequest WssRequest::FromMessage(std::string p_request, std::int32_t p_requestId, std::string p_requestMessage) {
    WssRequest request;
    request.Request = std::move(p_request);
    request.RequestId = p_requestId;
    request.RequestMessage = std::move(p_requestMessage);
    return request;
}

WssRequest WssRequest::NameAndIdOf(const WssRequest& p_other) {
    WssRequest request;
    request.Request = p_other.Request;
    request.RequestId = p_other.RequestId;
    return request;
}
