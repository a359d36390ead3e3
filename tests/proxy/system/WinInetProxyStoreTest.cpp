// The WinINet store against recording stand-ins of WinINet's two entry points: exactly what reaches
// the platform, byte for byte. The real WinINet is checked by the store contract test (under Wine).

#include "proxy/system/WinInetProxyStore.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proxy/system/ProxyOptionList.h"
#include "proxy/system/ProxyStoreSet.h"

using namespace veltrane;

namespace {

// One InternetSetOptionA call as the stand-in saw it while the call lasted.
struct SetCall
{
    DWORD option = 0;
    bool withBuffer = false;
    DWORD length = 0;
    DWORD listSize = 0;
    // Stays true when no option list came with the call. It tells a null name from an empty one,
    // since connection is "" in both cases.
    bool connectionIsNull = true;
    std::string connection;
    std::vector<std::pair<DWORD, std::string>> options; // flags as their decimal text
};

// Global because recordSet is passed as a plain function pointer and gets nothing that leads back
// to the fixture.
std::vector<SetCall> calls;
BOOL answer = TRUE;

// Copies the texts out during the call, so the checks do not depend on how long the caller keeps
// its list alive.
BOOL WINAPI recordSet(HINTERNET, DWORD option, LPVOID buffer, DWORD length)
{
    SetCall call;
    call.option = option;
    call.withBuffer = buffer != nullptr;
    call.length = length;
    if (option == INTERNET_OPTION_PER_CONNECTION_OPTION && buffer) {
        const auto* list = static_cast<const INTERNET_PER_CONN_OPTION_LISTA*>(buffer);
        call.listSize = list->dwSize;
        call.connectionIsNull = list->pszConnection == nullptr;
        call.connection = list->pszConnection ? list->pszConnection : "";
        for (DWORD i = 0; i < list->dwOptionCount; ++i) {
            const INTERNET_PER_CONN_OPTIONA& o = list->pOptions[i];
            // Value is a union, so dwOption decides which member may be read: flags of 3 are kept
            // as "3", and every other option must point to a text.
            call.options.emplace_back(o.dwOption, o.dwOption == INTERNET_PER_CONN_FLAGS
                                                      ? std::to_string(o.Value.dwValue)
                                                      : std::string(o.Value.pszValue));
        }
    }
    // Recorded before the answer is given, so refused calls are counted too.
    calls.push_back(call);
    // ERROR_ACCESS_DENIED is 5, the number the refusal test looks for in lastError().
    if (!answer) {
        ::SetLastError(ERROR_ACCESS_DENIED);
    }
    return answer;
}

BOOL WINAPI noQuery(HINTERNET, DWORD, LPVOID, LPDWORD)
{
    return FALSE;
}

class WinInetProxyStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both globals outlive a test. Without this reset, earlier calls would upset the size
        // checks and a FALSE answer would carry over.
        calls.clear();
        answer = TRUE;
    }
    WinInetProxyStore store{&recordSet, &noQuery};
};

TEST_F(WinInetProxyStoreTest, SetPassesFlagsThreeTheExactServerAndLocalForTheLanConnection)
{
    // The leading zeros must survive: the store passes the server text on as given.
    ASSERT_TRUE(store.apply(ProxyOptionList::forProxy("", "010.001.002.003:00080")));
    ASSERT_EQ(calls.size(), 1u);
    const SetCall& call = calls[0];
    EXPECT_EQ(call.option, 75u);
    EXPECT_TRUE(call.withBuffer);
    EXPECT_EQ(call.length, sizeof(INTERNET_PER_CONN_OPTION_LISTA));
    EXPECT_EQ(call.listSize, sizeof(INTERNET_PER_CONN_OPTION_LISTA));
    EXPECT_FALSE(call.connectionIsNull) << "the LAN connection is an empty string, not a null pointer";
    EXPECT_EQ(call.connection, "");
    // Flags 3 is direct (1) plus proxy (2). The order of the options is compared as well.
    EXPECT_EQ(call.options, (std::vector<std::pair<DWORD, std::string>>{
                                {1, "3"}, {2, "010.001.002.003:00080"}, {3, "local"}}));
}

TEST_F(WinInetProxyStoreTest, OffPassesTheFlagsOptionAlone)
{
    ASSERT_TRUE(store.apply(ProxyOptionList::forDirect("")));
    ASSERT_EQ(calls.size(), 1u);
    // Server and bypass are not in the list at all, rather than sent as empty texts.
    EXPECT_EQ(calls[0].options, (std::vector<std::pair<DWORD, std::string>>{{1, "1"}}));
    EXPECT_FALSE(calls[0].connectionIsNull);
}

TEST_F(WinInetProxyStoreTest, ARefusalIsFalseAndBothNotificationsStillFollow)
{
    answer = FALSE;
    ProxyStoreSet set;
    // The set takes ownership, so it gets a store of its own; that one records into the same
    // calls.
    set.add(std::make_unique<WinInetProxyStore>(&recordSet, &noQuery));
    EXPECT_FALSE(set.apply(ProxyOptionList::forProxy("", "10.1.2.3:80")));
    set.settingsChanged();
    set.refresh();

    // One refused change and two notices. The answer is still FALSE for the notices, so they fail
    // with error 5 as well.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].option, 75u);
    for (const SetCall* notice : {&calls[1], &calls[2]}) {
        EXPECT_FALSE(notice->withBuffer);
        EXPECT_EQ(notice->length, 0u);
    }
    EXPECT_EQ(calls[1].option, 39u); // settings changed
    EXPECT_EQ(calls[2].option, 37u); // refresh
    EXPECT_NE(set.lastError().find("error 5"), std::string::npos) << set.lastError();
}

TEST_F(WinInetProxyStoreTest, TextsReachWinInetInTheAnsiCodePage)
{
    // The expected bytes hold for this code page only, so other systems skip the test instead of
    // failing it.
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "the check is written for code page 1252; this system uses " << ::GetACP();
    }
    // e acute and the euro sign exist in 1252; the CJK character does not and becomes '?'.
    ASSERT_TRUE(
        store.apply(ProxyOptionList::forProxy("Verbindung \xc3\xa9", "10.1.2.3:80\xe2\x82\xac\xe4\xb8\xad")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].connection, "Verbindung \xe9");
    // Index 1 is the server, after the flags. The euro sign's three UTF-8 bytes become the single
    // byte 0x80.
    EXPECT_EQ(calls[0].options[1].second, "10.1.2.3:80\x80?");
}

} // namespace
