/*
 * Checks the port TnxNNTP settles on when it is opened: 119 by default, 563 when Encryption is 1,
 * and a port written in the address, such as 1190, ahead of 563.
 */
#include <gtest/gtest.h>

#include "nntp/NNTP.h"

namespace nx {
namespace {

struct PortCase {
  const char* server;
  std::int16_t encryption;
  std::uint16_t port;
};

// Opening resolves the address and port without connecting.
TEST(NNTPEncryption, TlsFromTheFirstByteDefaultsToPort563) {
  for (const PortCase c : {PortCase{"127.0.0.1", 0, 119}, PortCase{"127.0.0.1", 1, 563},
                           PortCase{"127.0.0.1", 2, 119}, PortCase{"127.0.0.1:1190", 1, 1190}}) {
    TnxNNTP nntp;
    nntp.Server = c.server;
    nntp.Encryption = c.encryption;
    nntp.Open();
    EXPECT_EQ(nntp.Port(), c.port) << c.server << " encryption " << c.encryption;
    nntp.Close();
  }
}

}  // namespace
}  // namespace nx
