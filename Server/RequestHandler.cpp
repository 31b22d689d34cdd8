/*
 * Answers one received text at a time: it reads the envelope, checks signature and time, and
 * dispatches on the request's name. The outcome carries the answer, a close code and a reason for
 * the log, and an empty answer means none is given. The session holds who the connection speaks
 * for; only a successful user_auth sets that, and the claims that stop a request being answered
 * twice depend on it. Handle then logs the outcome and gives the periodic clean-up of old claims
 * its chance.
 */
#include "Server/RequestHandler.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "Server/AppVersion.h"
#include "Server/Digest.h"
#include "Server/Envelope.h"
#include "Server/PlayerStore.h"
#include "Server/RequestTime.h"
#include "Server/ServerLog.h"

namespace DecantServer {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kForgetEverySeconds = 600;
constexpr std::size_t kAnsweredReadsKept = 256;  // far more than a client's queue holds

Json Answer(std::string_view p_response, std::int32_t p_requestId) {
    Json answer = Json::object();
    answer["response"] = p_response;
    answer["request_id"] = p_requestId;
    return answer;
}

std::string ErrorAnswer(std::int32_t p_requestId, std::string_view p_error) {
    Json answer = Answer("error", p_requestId);
    answer["error"] = p_error;
    return answer.dump();
}

// Text from the wire made fit for one log line: printable ASCII only, bounded.
std::string ForLog(std::string_view p_text) {
    std::string text;
    for (const char c : p_text.substr(0, 64)) text.push_back(c >= 0x20 && c <= 0x7e ? c : '?');
    if (p_text.size() > 64) text += "...";
    return text;
}

// What the log says the answer was: its "response", and the error's name for errors.
std::string Summary(const Outcome& p_outcome) {
    std::string summary;
    if (!p_outcome.answer.empty()) {
        // The answer is JSON built in this code, so parsing it back does not fail. Only "response"
        // and "error" are taken from it, which keeps the access_token of a user_register answer
        // out of the log.
        const Json answer = Json::parse(p_outcome.answer);
        summary = answer.value("response", "");
        if (summary == "error") summary += " " + answer.value("error", "");
    } else {
        summary = "no answer";
    }
    if (p_outcome.close != CloseCode::None) {
        summary += ", close " + std::to_string(static_cast<unsigned>(p_outcome.close)) + " (" + p_outcome.reason + ")";
    }
    return summary;
}

Outcome Reply(std::string p_answer) { return Outcome{std::move(p_answer), CloseCode::None, {}}; }

}  // namespace

// The store is held by reference and must outlive the handler.
RequestHandler::RequestHandler(const ServerSettings& p_settings, PlayerStore& p_store)
    : _settings(p_settings), _store(p_store) {}

Outcome RequestHandler::Handle(Session& p_session, std::string_view p_text) {
    // The steady clock measures the duration, which a change of the system time would spoil; the
    // wall clock is needed to compare with request_time.
    const auto started = std::chrono::steady_clock::now();
    const std::time_t now = std::time(nullptr);
    ++p_session.requests;

    std::string described = "malformed";
    Outcome outcome;
    const EnvelopeReading reading = ReadEnvelope(p_text);
    if (!reading.envelope) {
        outcome = Outcome{{}, CloseCode::InvalidPayload, "not an envelope: " + reading.fault};
    } else {
        const Envelope& envelope = *reading.envelope;
        described = ForLog(envelope.request) + " id=" + std::to_string(envelope.requestId);
        // With a window of 300 seconds and now at 10000, times from 9700 to 10300 pass. 9699 is
        // answered "request_expired" for id 5 but closes the connection for id -1, and 10301
        // closes it for both. An unreadable time leaves made empty and closes it too.
        const std::optional<std::time_t> made = ParseRequestTime(envelope.requestTime);
        // The signature is tested before the time, so "request_expired" is told only to a sender
        // whose text verified.
        if (!SignatureMatches(envelope, _settings.secret)) {
            outcome = Outcome{ErrorAnswer(envelope.requestId, "authentication_failure"), CloseCode::PolicyViolation,
                              "bad signature"};
        } else if (made && *made < now - _settings.requestWindowSeconds && envelope.requestId >= 0) {
            // A queued request that waited offline longer than the window: it is not carried out,
            // and the requests queued behind it still are (the client drops this one from its queue).
            outcome = Reply(ErrorAnswer(envelope.requestId, "request_expired"));
        } else if (!made || *made < now - _settings.requestWindowSeconds || *made > now + _settings.requestWindowSeconds) {
            outcome = Outcome{ErrorAnswer(envelope.requestId, "authentication_failure"), CloseCode::PolicyViolation,
                              "request_time outside the window"};
        } else {
            try {
                outcome = Dispatch(p_session, envelope, now);
            } catch (const std::exception& error) {
                // Any std::exception from Dispatch ends here, a failing random generator included.
                // The client gets no answer, only the close code.
                outcome = Outcome{{}, CloseCode::InternalError, std::string("store failure: ") + error.what()};
            }
        }
    }

    const double millis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f ms", millis);
    ServerLog::Write("[Request] " + p_session.peer + " user=" + (p_session.userId.empty() ? "-" : p_session.userId) +
                     " " + described + " -> " + Summary(outcome) + " " + elapsed);
    // Runs after the outcome is settled and handles its own store errors, so it cannot change the
    // answer.
    ForgetOldClaims(now);
    return outcome;
}

Outcome RequestHandler::Dispatch(Session& p_session, const Envelope& p_envelope, std::time_t p_now) {
    const std::string& name = p_envelope.request;
    // Registration and authentication come before the claim step, because claims are kept per
    // authenticated user and these two work without one.
    if (name == "user_register") return Register(p_envelope, p_now);
    if (name == "user_auth") return Authenticate(p_session, p_envelope, p_now);

    const bool authenticated = !p_session.userId.empty();
    // Negative ids and unauthenticated sessions skip the claim, so a repeat of such a request is
    // answered afresh.
    if (authenticated && p_envelope.requestId >= 0) {
        // These two requests change nothing in the store, so their signatures are remembered in
        // the session and cost no database call. Every other name is claimed in the store, even an
        // unknown one: its first copy gets "request_not_found" and a repeat "skipped".
        if (name == "user_reload" || name == "hello") {
            // The signature covers name, id and time, so it names the envelope on its own.
            auto& answered = p_session.answeredReads;
            if (std::find(answered.begin(), answered.end(), p_envelope.signature) != answered.end()) {
                return Reply(Answer("skipped", p_envelope.requestId).dump());
            }
            answered.push_back(p_envelope.signature);
            // The 257th signature pushes out the oldest, whose repeat would then be answered
            // again.
            if (answered.size() > kAnsweredReadsKept) answered.pop_front();
        } else if (_store.ClaimRequest(p_session.userId, p_envelope.requestId, p_envelope.signature, p_now) ==
                   ClaimResult::AlreadyAnswered) {
            return Reply(Answer("skipped", p_envelope.requestId).dump());
        }
    }
    // Answered without authentication too, unlike user_reload.
    if (name == "hello") return Reply(Answer("hello", p_envelope.requestId).dump());
    if (name == "user_reload") {
        if (!authenticated) return Reply(ErrorAnswer(p_envelope.requestId, "authentication_failure"));
        Json answer = Answer("user_reload", p_envelope.requestId);
        answer["country"] = _settings.country;
        return Reply(answer.dump());
    }
    // A null request also ends here, since its name was read as empty text.
    return Reply(ErrorAnswer(p_envelope.requestId, "request_not_found"));
}

// Creates a player and hands out its credentials. The session stays unauthenticated, so the client
// must still send user_auth with them.
Outcome RequestHandler::Register(const Envelope& p_envelope, std::time_t p_now) {
    PlayerRecord player;
    const auto platform = p_envelope.Parameter("platform");
    const auto deviceId = p_envelope.Parameter("device_id");
    const auto language = p_envelope.Parameter("language");
    const auto appVersion = p_envelope.Parameter("app_version");
    // An absent or null parameter is refused, while an empty string passes.
    if (!platform || !deviceId || !language || !appVersion) {
        return Reply(ErrorAnswer(p_envelope.requestId, "request_not_found"));
    }
    // 32 random bytes give a token of 64 hex digits, and 16 give a user id of 32. The token itself
    // appears only in this answer; the store gets its hash, so it cannot be read back later.
    const std::string token = RandomHex(32);
    player.userId = RandomHex(16);
    player.tokenHash = Sha256Hex(token);
    player.platform = *platform;
    player.deviceId = *deviceId;
    player.language = *language;
    player.appVersion = *appVersion;
    player.createdAt = p_now;
    // Stored before the answer is built: if this throws, no credentials for a missing player are
    // sent.
    _store.CreatePlayer(player);

    Json answer = Answer("user_register", p_envelope.requestId);
    answer["user_id"] = player.userId;
    answer["access_token"] = token;
    return Reply(answer.dump());
}

Outcome RequestHandler::Authenticate(Session& p_session, const Envelope& p_envelope, std::time_t p_now) {
    // Whatever this connection was before, it speaks for nobody until this request succeeds.
    p_session.userId.clear();
    const auto userId = p_envelope.Parameter("user_id");
    const auto token = p_envelope.Parameter("access_token");
    const std::string appVersion = p_envelope.Parameter("app_version").value_or("");
    // A missing token is hashed as empty text just to have a value; the test on token below
    // refuses it.
    const std::string presentedHash = Sha256Hex(token.value_or(""));
    // An absent or empty id is not looked up and counts as an unknown player.
    const std::optional<PlayerRecord> player =
        userId && !userId->empty() ? _store.FindPlayer(*userId) : std::optional<PlayerRecord>();
    // An unknown player, a missing token and a wrong token get the same answer, so the client
    // cannot tell which it was.
    if (!player || !token || !ConstantTimeEquals(presentedHash, player->tokenHash)) {
        return Outcome{ErrorAnswer(p_envelope.requestId, "authentication_failure"), CloseCode::PolicyViolation,
                       "authentication failed"};
    }
    // A missing app_version is compared as empty text. The test follows the token check, so only
    // the player's own client learns that it needs an update.
    if (CompareAppVersions(appVersion, _settings.minimumVersion) < 0) {
        return Outcome{ErrorAnswer(p_envelope.requestId, "app_needs_update"), CloseCode::PolicyViolation,
                       "app version below the minimum"};
    }
    // False means the player was removed after FindPlayer read it.
    if (!_store.RecordAuthentication(player->userId, appVersion, p_now)) {
        return Outcome{ErrorAnswer(p_envelope.requestId, "authentication_failure"), CloseCode::PolicyViolation,
                       "player vanished"};
    }
    // Set only after the last step that can fail, so an error on the way leaves the session
    // speaking for nobody.
    p_session.userId = player->userId;
    Json answer = Answer("user_auth", p_envelope.requestId);
    answer["update_available"] = CompareAppVersions(appVersion, _settings.latestVersion) < 0 ? 1 : 0;
    return Reply(answer.dump());
}

void RequestHandler::ForgetOldClaims(std::time_t p_now) {
    std::int64_t due = _nextForget.load();
    // Several threads may find the clean-up due, but the exchange succeeds only for the one that
    // still sees the old due time; the others return. At 5000 the winner moves it to 5600, and a
    // failed clean-up is not tried again before then.
    if (p_now < due || !_nextForget.compare_exchange_strong(due, p_now + kForgetEverySeconds)) return;
    // A replay passes the window until one window after its request_time, which lies at most one
    // window after the claim was made: a claim older than two windows can no longer matter.
    try {
        // With a window of 300 and now at 10000, claims before 9400 go. One made at 9399 had a
        // request_time of 9699 at most, which the window already refuses.
        const std::int64_t forgotten = _store.ForgetClaimsBefore(p_now - 2 * _settings.requestWindowSeconds);
        if (forgotten > 0) ServerLog::Write("[Store] forgot " + std::to_string(forgotten) + " old answered requests");
    } catch (const std::exception& error) {
        // Only logged, because the request that triggered the clean-up has its outcome already.
        ServerLog::Write(std::string("[Store] forgetting old answered requests failed: ") + error.what());
    }
}

}  // namespace DecantServer
