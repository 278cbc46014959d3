#include "core/MessageTable.h"

#include <unordered_map>

namespace nx {

std::string MessageText(std::uint32_t number) {
  static const std::unordered_map<std::uint32_t, const char*> texts = {
      {10000, "[0] No Error"},
      {10004, "[10004] Interrupted function call"},
      {10009, "[10009] Bad file number"},
      {10013, "[10013] Permission denied."},
      {10014, "[10014] Bad address"},
      {10022, "[10022] Invalid argument"},
      {10024, "[10024] Too many open files"},
      {10035, "[10035] Resource temporarily not available"},
      {10036, "[10036] Operation now in progress"},
      {10037, "[10037] Operation already in progress"},
      {10038, "[10038] Socket operation on non-socket"},
      {10039, "[10039] Destination address required"},
      {10040, "[10040] Message too long"},
      {10041, "[10041] Protocol wrong type for socket"},
      {10042, "[10042] Bad protocol option"},
      {10043, "[10043] Protocol not supported"},
      {10044, "[10044] Socket type not supported"},
      {10045, "[10045] Operation not supported"},
      {10046, "[10046] Protocol family not supported"},
      {10047, "[10047] Address family not supported by protocol family"},
      {10048, "[10048] Address already in use"},
      {10049, "[10049] Cannot assign requested address"},
      {10050, "[10050] Network is down"},
      {10051, "[10051] Network is unreachable"},
      {10052, "[10052] Network dropped connection or reset"},
      {10053, "[10053] Software caused connection abort"},
      {10054, "[10054] Connection reset by peer"},
      {10055, "[10055] No buffer space available"},
      {10056, "[10056] Socket is already connected"},
      {10057, "[10057] Socket is not connected"},
      {10058, "[10058] Can't send after socket shutdown"},
      {10059, "[10059] Too many references, can't splice"},
      {10060, "[10060] Connection timed out"},
      {10061, "[10061] Connection refused"},
      {10062, "[10062] Too many levels of symbolic links"},
      {10063, "[10063] File name too long"},
      {10064, "[10064] Host is down"},
      {10065, "[10065] No Route to Host"},
      {10066, "[10066] Directory not empty"},
      {10067, "[10067] Too many processes"},
      {10068, "[10068] Too many users"},
      {10069, "[10069] Disc Quota Exceeded"},
      {10070, "[10070] Stale NFS file handle"},
      {10071, "[10071] Too many levels of remote in path"},
      {10091, "[10091] Network subsystem is unavailable"},
      {10092, "[10092] WINSOCK DLL Version out of range"},
      {10093, "[10093] Successful WSAStartup() not yet performed"},
      {10094, "[10094] Graceful shutdown in progress"},
      {11001, "[11001] Host not found"},
      {11002, "[11002] Non-Authoritative Host not found"},
      {11003, "[11003] Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
      {11004, "[11004] Valid name, no data record of requested type"},
      {msgTimedOut, "Operation timed out"},
      {msgCanceled, "Operation has been canceled"},
      {msgRemoteHostRequired, "RemoteHost property is required"},
      {msgInvalidWinsockVersion, "Invalid Winsock version"},
      {msgErrorResolvingHost, "Error resolving remote host"},
      {msgNotConnected, "You have to connect to the server first"},
      {msgFunctionNotFound, "Function %s not found"},
      {msgWinsockNotLoaded, "Winsock is not loaded"},
      {msgWinsockNotFound, "Winsock not found"},
      {msgLineBreakInCommand, "A command line must not contain CR or LF"},
      {msgReplyLineTooLong, "Reply line longer than 8192 bytes"},
      {msgZeroByteInReply, "Reply line holds a zero byte"},
      {msgZeroByteInCommand, "A command line must not contain a zero byte"},
      {msgConnectionClosed, "Connection closed by the server"},
      {msgTlsCertificateRefused, "certificate verify failed: %s"},
      {msgTlsHostNameMismatch, "host name mismatch"},
      {msgTlsCAFileUnreadable, "Cannot read the CA file %s"},
      {msgTlsFailed, "TLS failed: %s"},
      {msgTlsClosedInHandshake, "Connection closed during the TLS handshake"},
      {msgTlsDataBeforeHandshake, "Unexpected data before the TLS handshake"},
      {msgStartTlsRefused, "STARTTLS refused: %s"},
      {msgUnknownEncryption, "Encryption must be 0, 1 or 2"},
      {msgMalformedOverviewLine, "Malformed overview line"},
      {msgBlockTooLarge, "Article too large: more than %s bytes"},
      {msgArticleNumberOutOfRange, "Article number out of range: %s"},
      {msgNextDidNotMove, "NEXT did not move on: %s"},
      {msgLastDidNotMove, "LAST did not move back: %s"},
      {msgAttachmentsLeftOut, "Too many attachments: the first 32767 kept, %s left out"},
      {msgSenderRequired, "The address of sender is required"},
      {msgMultipartPreamble, "This is a multi-part message in MIME format"},
      {msgUnableToRetrieveHeaders, "Unable to retrieve headers"},
      {msgMissingContentType, "Missing required field: Content-Type"},
      {msgNoClosingBoundary, "Cannot find closing boundary"},
      {msgNoBoundary, "Cannot find boundary"},
      {msgAttachmentDecodeError, "Error decoding the attachment"},
      {msgArticleRequired, "Article property must be assigned"},
      {msgNewsgroupHeaderRequired, "Newsgroup header is required"},
      {msgSubjectHeaderRequired, "Subject header is required"},
      {msgNoNewsgroupSelected, "Newsgroup has not been selected"},
  };
  const auto it = texts.find(number);
  if (it != texts.end()) return it->second;
  return "Error #" + std::to_string(number);
}

std::string MessageText(std::uint32_t number, const std::string& argument) {
  std::string text = MessageText(number);
  // Only the first "%s" is replaced, and the argument goes in as plain text, not as a format, so a
  // percent sign inside it does no harm. MessageText(msgStartTlsRefused, "502 no") gives "STARTTLS
  // refused: 502 no". A text without the mark, the generated one included, comes back unchanged
  // and the argument is dropped.
  const auto mark = text.find("%s");
  if (mark != std::string::npos) text.replace(mark, 2, argument);
  return text;
}

}  // namespace nx
