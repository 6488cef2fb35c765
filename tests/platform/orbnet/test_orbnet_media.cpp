/*
 * Drives the MF_ client against a simulated media server, reading its ports, changing them and
 * provoking refusals. MF_ClientInit answers 0 on failure, while the other calls answer 0 on
 * success and report the reason through the error argument. A connection is used between
 * MF_ClientInit and MF_ClientDestroy.
 */
#include "SiteFixture.h"

#include "platform/orbnet/MediaClient.h"

TEST_F(OrbNetTest, MediaServerPortsRoundTrip)
{
    int conn = MF_ClientInit("192.0.2.150", MF_MANAGEMENT_PORT);
    ASSERT_NE(0, conn);
    uint16_t low = 0, high = 0, listen = 0;
    int error = -1;
    ASSERT_EQ(0, MF_StateQuery(conn, -1, -1, &low, &high, &listen, &error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(10000, low);
    EXPECT_EQ(10400, high);
    EXPECT_EQ(554, listen);

    error = 0;
    // The pool is passed high before low here, the reverse of MF_StateQuery.
    ASSERT_EQ(0, MF_ClientRemoteConfig(conn, 8554, MF_MANAGEMENT_PORT, 12000, 11000, &error));
    MF_ClientDestroy(conn);

    // A new connection reads the ports back, which shows that the server keeps them.
    conn = MF_ClientInit("192.0.2.150", MF_MANAGEMENT_PORT);
    ASSERT_EQ(0, MF_StateQuery(conn, -1, -1, &low, &high, &listen, &error));
    EXPECT_EQ(11000, low);
    EXPECT_EQ(12000, high);
    EXPECT_EQ(8554, listen);
    MF_ClientDestroy(conn);
}

TEST_F(OrbNetTest, MediaServerRefusals)
{
    EXPECT_EQ(0, MF_ClientInit("192.0.2.151", MF_MANAGEMENT_PORT));   // no server there
    EXPECT_EQ(0, MF_ClientInit("192.0.2.150", 11120));                // wrong management port

    int conn = MF_ClientInit("192.0.2.150", MF_MANAGEMENT_PORT);
    ASSERT_NE(0, conn);
    struct Case {
        uint16_t listen, mgmt, high, low;
    } cases[] = {
        {11119, 11119, 12000, 11000},   // listen port equals management port
        {8554, 11119, 11000, 12000},    // pool upside down
        {11500, 11119, 12000, 11000},   // listen port inside the pool
    };
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_NE(0, MF_ClientRemoteConfig(conn, c.listen, c.mgmt, c.high, c.low, &error));
        EXPECT_EQ(MF_ERROR_INVALID_PARAMETER, error);
    }
    uint16_t listen = 0;
    // None of the three refused requests may have changed the listen port.
    ASSERT_TRUE(OrbNetSim::GetMediaServerPorts("192.0.2.150", &listen, nullptr, nullptr));
    EXPECT_EQ(554, listen);

    ASSERT_TRUE(OrbNetSim::SetMediaServerOnline("192.0.2.150", false));
    uint16_t low, high;
    int error = -1;
    EXPECT_NE(0, MF_StateQuery(conn, -1, -1, &low, &high, &listen, &error));
    EXPECT_EQ(MF_ERROR_NETWORK, error);
    MF_ClientDestroy(conn);
    // The server is still offline, yet the error changes: a destroyed connection is refused before
    // the network matters.
    EXPECT_NE(0, MF_StateQuery(conn, -1, -1, &low, &high, &listen, &error));
    EXPECT_EQ(MF_ERROR_INVALID_PARAMETER, error);
}
