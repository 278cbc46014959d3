#pragma once

#include <cstdint>
#include <string>

namespace nx {

// Numbers of the texts in the message table shared by the news components.
enum MessageNumber : std::uint16_t {
  msgTimedOut = 57000,
  msgCanceled = 57001,
  msgRemoteHostRequired = 57002,
  msgInvalidWinsockVersion = 57003,
  msgErrorResolvingHost = 57004,
  msgNotConnected = 57008,
  msgFunctionNotFound = 57010,
  msgWinsockNotLoaded = 57011,
  msgWinsockNotFound = 57012,
  msgLineBreakInCommand = 57013,
  msgReplyLineTooLong = 57014,
  msgZeroByteInReply = 57015,
  msgZeroByteInCommand = 57016,
  msgConnectionClosed = 57020,
  msgTlsCertificateRefused = 57030,
  msgTlsHostNameMismatch = 57031,
  msgTlsCAFileUnreadable = 57032,
  msgTlsFailed = 57033,
  msgTlsClosedInHandshake = 57034,
  msgTlsDataBeforeHandshake = 57035,
  msgStartTlsRefused = 57036,
  msgUnknownEncryption = 57037,
  msgMalformedOverviewLine = 57038,
  msgBlockTooLarge = 57050,
  msgArticleNumberOutOfRange = 57060,
  msgNextDidNotMove = 57061,
  msgLastDidNotMove = 57062,
  msgAttachmentsLeftOut = 57063,
  msgSenderRequired = 57100,
  msgMultipartPreamble = 57106,
  msgUnableToRetrieveHeaders = 57107,
  msgMissingContentType = 57108,
  msgNoClosingBoundary = 57109,
  msgNoBoundary = 57110,
  msgAttachmentDecodeError = 57111,
  msgArticleRequired = 57114,
  msgNewsgroupHeaderRequired = 57115,
  msgSubjectHeaderRequired = 57116,
  msgNoNewsgroupSelected = 57117,
};

// The text for a message or socket error number; "Error #" and the number
// for a number without a text.
std::string MessageText(std::uint32_t number);
// The same with its "%s" replaced by argument.
std::string MessageText(std::uint32_t number, const std::string& argument);

}  // namespace nx
