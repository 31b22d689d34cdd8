/*
 * Checks how the server reads a request's text, its time and the client's version. The envelope
 * tests build a signed text, pass it to ReadEnvelope and hand the result to SignatureMatches.
 * These are separate steps: reading judges the form alone, so a forged text can still give an
 * envelope, and only the signature check turns it down. The time and version tests call their
 * parsers directly with tables of edge cases.
 */
#include "Server/Envelope.h"

#include <gtest/gtest.h>

#include "Server/AppVersion.h"
#include "Server/RequestTime.h"
#include "TestEnvelope.h"

namespace {

using namespace DecantServer;
using ServerTests::SignedEnvelope;

constexpr const char* kSecret = "abcdefghijklmnopqrstuvwx";

TEST(Envelope, ReadsAndVerifiesTheClientsExactBytes) {
    // Every escape the client's writer makes, plus raw non-ASCII, U+2028 and an apostrophe.
    const std::string tricky = "a\"b\\c\nd\x1f\t e\xc3\xa9 \xe2\x80\xa8 '/";
    const std::string text = SignedEnvelope("user_register", -1, {{"platform", tricky}, {"device_id", "d"}}, kSecret);
    // Guards the test's own input: if the signing helper stopped escaping these characters, the
    // comparisons below would no longer cover escapes.
    ASSERT_NE(text.find("\\u001f"), std::string::npos);
    ASSERT_NE(text.find("\\u2028"), std::string::npos);

    const EnvelopeReading reading = ReadEnvelope(text);
    ASSERT_TRUE(reading.envelope) << reading.fault;
    const Envelope& envelope = *reading.envelope;
    EXPECT_EQ(envelope.request, "user_register");
    EXPECT_EQ(envelope.requestId, -1);
    EXPECT_EQ(envelope.Parameter("platform"), tricky);
    // The signed text is a slice of the received bytes up to the signature member, closed again
    // with a brace: {"a":"b","request_signature":"..."} gives {"a":"b"}. Nothing is parsed and
    // written anew.
    EXPECT_EQ(envelope.signedText, text.substr(0, text.rfind(",\"request_signature\"")) + "}");
    EXPECT_TRUE(SignatureMatches(envelope, kSecret));
    // A secret that differs only in the case of its last letter must already fail.
    EXPECT_FALSE(SignatureMatches(envelope, "abcdefghijklmnopqrstuvwX"));
}

TEST(Envelope, AChangedByteOrAReorderedMemberBreaksTheSignature) {
    const std::string text = SignedEnvelope("user_reload", 7, {}, kSecret, "2026-12-23 10:00:00");
    std::string changedTime = text;
    // The new time has the same length and is still a real time, so the text reads well and only
    // the signature can tell.
    changedTime.replace(changedTime.find("10:00:00"), 8, "10:00:01");
    // Same members, other order: a re-serialising verifier would accept it, the byte check must not.
    std::string reordered = text;
    // If the helper ever wrote these members in another order, find would return npos and replace
    // would throw, so the test cannot go on with an unchanged text.
    reordered.replace(reordered.find("\"request_id\":\"7\",\"request_time\":\"2026-12-23 10:00:00\""),
                      std::string("\"request_id\":\"7\",\"request_time\":\"2026-12-23 10:00:00\"").size(),
                      "\"request_time\":\"2026-12-23 10:00:00\",\"request_id\":\"7\"");
    for (const std::string& forged : {changedTime, reordered}) {
        const EnvelopeReading reading = ReadEnvelope(forged);
        ASSERT_TRUE(reading.envelope) << reading.fault;
        EXPECT_FALSE(SignatureMatches(*reading.envelope, kSecret)) << forged;
    }
}

TEST(Envelope, TextsThatAreNoEnvelopeAreRefusedWithAReason) {
    // Forty lower-case hex digits, a well-formed signature, so that the cases using it are refused
    // for the flaw they name.
    const std::string sig = "\"request_signature\":\"0123456789abcdef0123456789abcdef01234567\"";
    const std::string base = "\"request\":\"hello\",\"request_id\":\"1\",\"request_time\":\"2026-12-23 10:00:00\"";
    // The cases from the fifth on take apart or spoil what base and sig make together. The large
    // id, 4294967296, is 2 to the power of 32 and would wrap to 0 if it were cut to 32 bits.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"hello", "not JSON"},
        {"{\"request\":\"hel", "cut short"},
        {"[\"request\"]", "an array"},
        {"{" + base + ",\"n\":5," + sig + "}", "a number member"},
        {"{" + base + ",\"o\":{}," + sig + "}", "a nested object"},
        {"{" + base + ",\"request\":\"user_auth\"," + sig + "}", "a key twice"},
        {"{\"request\":\"hello\",\"request_time\":\"2026-12-23 10:00:00\"," + sig + "}", "no request_id"},
        {"{\"request_id\":\"1\",\"request_time\":\"2026-12-23 10:00:00\"," + sig + "}", "no request"},
        {"{" + base + "}", "no signature"},
        {"{" + sig + "," + base + "}", "signature first"},
        {"{" + base + "," + sig + " }", "space before the brace"},
        {"{" + base + ",\"request_signature\":\"0123456789ABCDEF0123456789abcdef01234567\"}", "upper-case digits"},
        {"{" + base + ",\"request_signature\":\"0123\"}", "short signature"},
        {"{\"request\":\"hello\",\"request_id\":\"x1\",\"request_time\":\"t\"," + sig + "}", "id not a number"},
        {"{\"request\":\"hello\",\"request_id\":\"4294967296\",\"request_time\":\"t\"," + sig + "}", "id over 32 bits"},
        {"{" + base + ",\"bad\":\"\xff\"," + sig + "}", "invalid UTF-8"},
    };
    for (const auto& c : cases) {
        const EnvelopeReading reading = ReadEnvelope(c.text);
        EXPECT_FALSE(reading.envelope) << c.why;
        EXPECT_FALSE(reading.fault.empty()) << c.why;
    }
}

TEST(RequestTime, ReadsOnlyRealLocalDatesInTheClientsFormat) {
    const std::time_t now = std::time(nullptr);
    // Works for the present moment because time_t and the text both count in whole seconds.
    EXPECT_EQ(ParseRequestTime(FormatRequestTime(now)), now);
    EXPECT_EQ(ParseRequestTime(ServerTests::LocalRequestTime(now)), now);
    EXPECT_TRUE(ParseRequestTime("2024-02-29 23:59:59"));
    // Impossible dates must be refused, not carried over as mktime would do, turning April 31 into
    // May 1. Two of the texts, the one ending in xx and the one starting with a minus, have the
    // right 19 characters, so a length check is not enough.
    for (const char* bad : {"", "2026-12-23", "2026-12-23T10:00:00", "2026-12-23 10:00:00Z", "2026-13-01 10:00:00",
                            "2025-02-29 10:00:00", "2026-04-31 10:00:00", "2026-12-23 24:00:00", "2026-12-23 10:60:00",
                            "26-12-23 10:00:00xx", "2026-12-2a 10:00:00", "-026-12-23 10:00:00"}) {
        EXPECT_FALSE(ParseRequestTime(bad)) << bad;
    }
}

TEST(AppVersion, ComparesNumberByNumber) {
    // Missing parts count as zero, so 1.2.0 equals 1.2; what follows a part's digits is ignored,
    // so 2-beta equals 2.0; text without digits ranks below 1. The twenty nines do not fit in 64
    // bits and must still rank high instead of wrapping round.
    const struct {
        const char* left;
        const char* right;
        int sign;
    } cases[] = {
        {"1.2.0", "1.2", 0},     {"1.10", "1.9", 1},   {"0.9.9", "1.0", -1}, {"2-beta", "2.0", 0},
        {"", "0.0.1", -1},       {"garbage", "1", -1}, {"1.0.0.1", "1", 1},  {"99999999999999999999", "1", 1},
    };
    for (const auto& c : cases) {
        const int result = CompareAppVersions(c.left, c.right);
        // Reduces the result to -1, 0 or 1, since only its sign matters. The next check swaps the
        // arguments and expects the opposite sign.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.left << " vs " << c.right;
        EXPECT_EQ((CompareAppVersions(c.right, c.left) > 0) - (CompareAppVersions(c.right, c.left) < 0), -c.sign);
    }
}

}  // namespace
