/*
 * Orders a session's steps: Login needs the opened socket, Logout precedes Close.
 */
#include "socket/MailBase.h"

namespace nx {

void TnxMailBase::EnsureConnected() {
  if (Connected()) return;
  Open();
  Login();
}

void TnxMailBase::Disconnect() {
  if (!Connected()) return;
  Logout();
  Close();
}

}  // namespace nx
