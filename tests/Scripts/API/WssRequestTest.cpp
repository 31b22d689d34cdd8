/*
 * Pins down the exact text of a signed request and of the queue file that stores such requests. A
 * WssRequest writes its members in a fixed order, signs that text together with the secret and
 * appends the digest as the last member. Its QueueRecord goes into a QueueRequestsContainer, which
 * turns records into JSON and back. The signature covers exact bytes, so the tests compare whole
 * strings and not just parsed values. RequestId is a static counter shared by the whole process,
 * so its test sets it before reading.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Json.h"
#include "Platform/Core/Log.h"
#include "Scripts/API/EnvelopeWriter.h"
#include "Scripts/API/QueueRequestsContainer.h"
#include "Scripts/API/RequestId.h"
#include "Scripts/API/WssRequest.h"
#include "Scripts/Util/ToSha1.h"
#include "Support/LogCapture.h"

namespace {
// Cannot turn up inside a parameter's value, because quotes there are written with a backslash
// before them.
constexpr std::string_view kSignatureMember = ",\"request_signature\":\"";

// The envelope text before its signature member, and the signature's digits.
std::pair<std::string, std::string> SplitSignature(const std::string& message) {
    // Takes the message apart around the 40 hex digits of a SHA-1 digest and insists that only the
    // closing quote and brace follow. Putting the brace back restores the signed text:
    // {"a":"b","request_signature":"..."} gives {"a":"b"}.
    const std::size_t at = message.rfind(kSignatureMember);
    EXPECT_NE(at, std::string::npos) << message;
    const std::string digest = message.substr(at + kSignatureMember.size(), 40);
    EXPECT_EQ(message.substr(at + kSignatureMember.size() + 40), "\"}");
    return {message.substr(0, at) + "}", digest};
}

// Gives the names in the order the parser holds them, which the callers compare with the order of
// writing. Text that does not parse to an object gives an empty list, so the caller's comparison
// fails rather than the loop.
std::vector<std::string> Keys(const std::string& message) {
    std::vector<std::string> keys;
    const std::optional<Platform::Json> parsed = Platform::ParseJson(message);
    if (!parsed || !parsed->is_object()) return keys;
    const Platform::Json& object = *parsed;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace

TEST(WssRequest, ARequestWithoutParametersHasFourSignedMembersInOrder) {
    // The request reads the clock itself, so its time is held between two readings. Comparing them
    // as text works because the pattern has fixed widths and runs from year down to second, and a
    // second that ticks over in between does no harm.
    const std::string before = Platform::LocalNowText(Platform::kDateTimePattern);
    const WssRequest request("user_auth", -1);
    const std::string after = Platform::LocalNowText(Platform::kDateTimePattern);
    EXPECT_EQ(request.Request, "user_auth");
    EXPECT_EQ(request.RequestId, -1);
    const std::string& message = request.RequestMessage;
    EXPECT_EQ(Keys(message), (std::vector<std::string>{"request", "request_id", "request_time", "request_signature"}));

    // The id is a quoted string in the envelope, negative values included, whereas the queue file
    // stores it as a number.
    const std::regex shape(R"re(\{"request":"user_auth","request_id":"-1","request_time":"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})","request_signature":"[0-9a-f]{40}"\})re");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(message, match, shape)) << message;
    EXPECT_GE(match[1].str(), before);
    EXPECT_LE(match[1].str(), after);

    // Removing the signature member gives back the signed text; the digest covers it plus the secret.
    const auto [signedText, digest] = SplitSignature(message);
    EXPECT_EQ(signedText, R"({"request":"user_auth","request_id":"-1","request_time":")" + match[1].str() + "\"}");
    EXPECT_EQ(digest, ToSha1::Sha1Sum(signedText + std::string(WssRequest::SigningSecret())));
    EXPECT_EQ(WssRequest::SigningSecret().size(), 24u);
}

TEST(WssRequest, ParametersKeepTheCallersOrderAndAreEscapedByteForByte) {
    // The names are out of alphabetical order on purpose: parameters have to stand between the
    // request and its id just as the caller listed them.
    const WssRequest request("user_register", 7,
                             {{"zeta", "q\"b\\n\nu\x1F" "\xC3\xA9"},
                              {"alpha", "\t\r\f\b\x0B/' \x7F"},
                              {"k\"ey", "\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xE2\x80\xA6"}});
    EXPECT_EQ(Keys(request.RequestMessage),
              (std::vector<std::string>{"request", "zeta", "alpha", "k\"ey", "request_id", "request_time", "request_signature"}));
    const auto [signedText, digest] = SplitSignature(request.RequestMessage);
    const std::string expectedStart =
        R"({"request":"user_register","zeta":"q\"b\\n\nu\u001f)" "\xC3\xA9" R"(","alpha":"\t\r\f\b\u000b/' )" "\x7F"
        R"(","k\"ey":"\u0085|\u2028|\u2029|)" "\xE2\x80\xA6" R"(","request_id":"7","request_time":")";
    // Only the start is compared, since the time that follows differs from run to run.
    EXPECT_EQ(signedText.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(digest, ToSha1::Sha1Sum(signedText + std::string(WssRequest::SigningSecret())));
    // What the backend parses is what was given.
    const auto parsed = Platform::ParseJson(request.RequestMessage);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["zeta"], "q\"b\\n\nu\x1F" "\xC3\xA9");
    EXPECT_EQ((*parsed)["k\"ey"], "\xC2\x85|\xE2\x80\xA8|\xE2\x80\xA9|\xE2\x80\xA6");
}

// The request writes these four members itself, so a parameter of the same name would put a key
// into the envelope twice, as would a repeated parameter. Both throw before any message exists.
TEST(WssRequest, ReservedOrRepeatedParameterNamesRefuseToBuild) {
    for (const char* key : {"request", "request_id", "request_time", "request_signature"}) {
        EXPECT_THROW(WssRequest("hello", 1, {{key, "x"}}), std::invalid_argument) << key;
    }
    EXPECT_THROW(WssRequest("hello", 1, {{"a", "1"}, {"a", "2"}}), std::invalid_argument);
}

TEST(WssRequest, TheOtherFormsTakeWhatTheySayAndNoMore) {
    // A missing value becomes a bare JSON null, not an empty or quoted string.
    EXPECT_EQ(EnvelopeWriter::Write({{"request", std::nullopt}, {"a", "b"}}), R"({"request":null,"a":"b"})");
    EXPECT_EQ(WssRequest(std::nullopt, 3).RequestMessage.rfind(R"({"request":null,"request_id":"3",)", 0), 0u);

    const WssRequest empty;
    EXPECT_EQ(empty.Request, "");
    EXPECT_EQ(empty.RequestId, 0);
    EXPECT_EQ(empty.RequestMessage, "");

    const WssRequest built("user_reload", 4);
    // Takes over the name and the id only; the message stays empty, so the copy holds nothing that
    // could be sent.
    const WssRequest copied = WssRequest::NameAndIdOf(built);
    EXPECT_EQ(copied.Request, "user_reload");
    EXPECT_EQ(copied.RequestId, 4);
    EXPECT_EQ(copied.RequestMessage, "");

    // Keeps the given text as it is: nothing is added, signed or checked, which lets an already
    // signed envelope be wrapped again.
    const WssRequest wrapped = WssRequest::FromMessage("hello", 9, "{\"any\":\"text\"}");
    EXPECT_EQ(wrapped.RequestMessage, "{\"any\":\"text\"}");
    const RequestQueueRecord record = built.QueueRecord();
    EXPECT_EQ(record.request, "user_reload");
    EXPECT_EQ(record.request_id, 4);
    EXPECT_EQ(record.request_message, built.RequestMessage);
    EXPECT_FALSE(record.is_processed);
}

// Each reading hands out the current value and moves on by one, so after Reset(5) come 5 and 6. A
// reset without an argument starts at 1.
TEST(RequestId, ReadingTakesTheValueAndResetsAreLogged) {
    Platform::LogCapture log;
    RequestId::Reset(5);
    EXPECT_EQ(RequestId::Id(), 5);
    EXPECT_EQ(RequestId::Id(), 6);
    RequestId::Reset();
    EXPECT_EQ(RequestId::Id(), 1);
    EXPECT_TRUE(log.Contains("[APIManager][RequestId][Reset] id 5"));
    EXPECT_TRUE(log.Contains("[APIManager][RequestId][Reset] id 1"));
}

TEST(QueueRequestsContainer, StoresRecordsInOrderAndReadsTheEnvelopesBackByteForByte) {
    // The envelope is JSON stored as a string within JSON, so this value is escaped twice: a quote
    // in the note is \" in the envelope and \\\" in the file. One lost or altered byte on the way
    // back would break the signature.
    const WssRequest tricky("user_reload", 12, {{"note", "\"\\\n\xE2\x80\xA8\xC3\xA9\x01"}});
    auto first = std::make_shared<RequestQueueRecord>(tricky.QueueRecord());
    auto second = std::make_shared<RequestQueueRecord>("hello", 3, "{}");
    second->is_processed = true;
    const RequestQueueList list{first, second};
    const QueueRequestsContainer container(list);
    // Sharing lets a record marked as processed elsewhere be written out that way by the
    // container.
    EXPECT_EQ(container.requests[0].get(), first.get());  // the records are shared, not copied

    const std::string text = container.ToJsonString();
    EXPECT_EQ(text.rfind(R"({"requests":[{"request":"user_reload","request_id":12,"request_message":"{\"request\":\"user_reload\",\"note\":\"\\\"\\\\\\n)", 0), 0u) << text;
    EXPECT_NE(text.find(R"(},{"request":"hello","request_id":3,"request_message":"{}","is_processed":true}]})"), std::string::npos) << text;

    const auto read = QueueRequestsContainer::FromJsonString(text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->requests.size(), 2u);
    EXPECT_EQ(read->requests[0]->request_message, tricky.RequestMessage);
    EXPECT_EQ(read->requests[0]->request_id, 12);
    EXPECT_FALSE(read->requests[0]->is_processed);
    EXPECT_TRUE(read->requests[1]->is_processed);
    EXPECT_EQ(read->ToJsonString(), text);
}

TEST(QueueRequestsContainer, RefusesTextThatIsNoContainer) {
    // Covers the wrong root, a missing or mistyped list, an element that is no object and members
    // of the wrong type. The quoted "7" is refused here although envelopes quote their ids. Each
    // refusal must also fill in the error text.
    for (const char* text : {"", "not json", "[]", "{}", R"({"requests":{}})", R"({"requests":[1]})",
                             R"({"requests":[{"request_id":"7"}]})", R"({"requests":[{"is_processed":"yes"}]})"}) {
        std::string error;
        EXPECT_FALSE(QueueRequestsContainer::FromJsonString(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // Missing members read as empty values.
    const auto partial = QueueRequestsContainer::FromJsonString(R"({"requests":[{"request":"user_reload"}]})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->requests[0]->request_id, 0);
}
