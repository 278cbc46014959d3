#pragma once

#include "hosting/TypeLibDescription.h"

// The type library of the Newsvane server: class Conn, interface IConn.
namespace nx::hosting::Newsvane_TLB {

using namespace platform;

// A read/write property: its reader and its writer.
#define NX_PROPERTY(name, id, type) PropertyGet(name, id, type), PropertyPut(name, id, type)

inline constexpr TMemberDesc IConnMembers[] = {
    Method("SetNewsgroup", 1, VT_BOOL, {"strNewsgroupName", VT_BSTR}),
    PropertyGet("FirstArticle", 2, VT_I4),
    PropertyGet("LastArticle", 3, VT_I4),
    PropertyGet("CurrentArticle", 4, VT_I4),
    PropertyGet("TotalArticles", 5, VT_I4),
    Method("NextArticle", 6, VT_BOOL),
    Method("GetArticleHeaders", 7, VT_BOOL),
    Method("GetHeaderField", 8, VT_BSTR, {"strFieldName", VT_BSTR}),
    Method("GetAllNewsgroups", 9, VT_BOOL, {"strFileName", VT_BSTR}),
    Method("GetArticle", 10, VT_BOOL, {"strArticle", VT_BSTR}),
    Method("GetArticleByNumber", 11, VT_BOOL, {"intArticle", VT_I4}),
    Method("GetArticleByID", 12, VT_BOOL, {"strArticleID", VT_BSTR}),
    Method("PrepareToPost", 13, VT_VOID),
    Method("PostArticle", 14, VT_BOOL),
    NX_PROPERTY("MessageID", 15, VT_BSTR),
    NX_PROPERTY("Subject", 16, VT_BSTR),
    NX_PROPERTY("FromName", 17, VT_BSTR),
    NX_PROPERTY("FromAddress", 18, VT_BSTR),
    NX_PROPERTY("ReplyTo", 19, VT_BSTR),
    NX_PROPERTY("Organization", 20, VT_BSTR),
    NX_PROPERTY("FollowUpTo", 21, VT_BSTR),
    NX_PROPERTY("ExpirationDate", 22, VT_BSTR),
    NX_PROPERTY("Distribution", 23, VT_BSTR),
    NX_PROPERTY("Groups", 24, VT_BSTR),
    NX_PROPERTY("ContentType", 25, VT_BSTR),
    Method("ClearAttachments", 26, VT_VOID),
    NX_PROPERTY("CharSet", 27, VT_I2),
    NX_PROPERTY("CustomCharSet", 28, VT_BSTR),
    NX_PROPERTY("Encoding", 29, VT_I2),
    NX_PROPERTY("PGPPath", 30, VT_BSTR),
    NX_PROPERTY("PGPParams", 31, VT_BSTR),
    NX_PROPERTY("SuppressMsgBody", 32, VT_BOOL),
    NX_PROPERTY("WordWrap", 33, VT_BOOL),
    NX_PROPERTY("WordWrapLen", 34, VT_I2),
    NX_PROPERTY("BodyText", 35, VT_BSTR),
    Method("ClearBodyText", 36, VT_VOID),
    Method("GetBodyTextFromFile", 37, VT_BOOL,
           {"strInputFile", VT_BSTR}, {"bolEraseInputFile", VT_BOOL}, {"bolShowWindow", VT_BOOL}),
    NX_PROPERTY("DateTime", 38, VT_BSTR),
    Method("SaveNewsgroupList", 39, VT_BOOL, {"strFileName", VT_BSTR}),
    NX_PROPERTY("UserName", 40, VT_BSTR),
    NX_PROPERTY("Password", 41, VT_BSTR),
    NX_PROPERTY("Server", 42, VT_BSTR),
    NX_PROPERTY("NNTPLog", 43, VT_BSTR),
    PropertyGet("Connected", 44, VT_BOOL),
    PropertyGet("Response", 45, VT_BSTR),
    NX_PROPERTY("TimeOut", 46, VT_I4),
    Method("AddExtraHeader", 47, VT_BOOL, {"strExtraHeader", VT_BSTR}),
    Method("AddAttachment", 48, VT_BOOL, {"strAttach", VT_BSTR}),
    Method("Write", 49, VT_BOOL, {"strData", VT_BSTR}),
    Method("ClearExtraHeaders", 50, VT_VOID),
    NX_PROPERTY("References", 51, VT_BSTR),
    Method("GetAttachmentInfo", 52, VT_BOOL, {"intAttachmentNumber", VT_I2}),
    PropertyGet("AttContentType", 53, VT_BSTR),
    PropertyGet("AttFileName", 54, VT_BSTR),
    Method("SaveAttachment", 55, VT_BOOL, {"intAttachmentNumber", VT_I2}),
    PropertyGet("AttFileSize", 56, VT_I4),
    PropertyGet("AttachmentCount", 57, VT_I2),
    NX_PROPERTY("AttachmentDirectory", 58, VT_BSTR),
    Method("GetNextArticleHeaders", 59, VT_VARIANT, {"intCount", VT_I4}),
    PropertyGet("NewsGroups", 62, VT_VARIANT),
    PropertyGet("Lines", 63, VT_I4),
    PropertyGet("Version", 64, VT_BSTR),
    Method("PreviousArticle", 65, VT_BOOL),
    Method("UpdateGroupInfo", 66, VT_BOOL),
    NX_PROPERTY("Encryption", 67, VT_I2),
    NX_PROPERTY("VerifyServer", 68, VT_BOOL),
    NX_PROPERTY("CAFile", 69, VT_BSTR),
    PropertyGet("SecurityInfo", 70, VT_BSTR),
    NX_PROPERTY("UseOverview", 71, VT_BOOL),
    NX_PROPERTY("UnicodeText", 72, VT_BOOL),
    Method("GetNextOverview", 74, VT_VARIANT, {"intCount", VT_I4}),
    PropertyGet("ArticleDate", 75, VT_VARIANT),
    NX_PROPERTY("MaxCallTime", 78, VT_I4),
    NX_PROPERTY("MaxArticleSize", 79, VT_I4),
};

#undef NX_PROPERTY

// The three GUIDs name different things: the library, the interface and the class. As the record
// is constexpr, their texts are parsed during compilation. WriteIdl puts the help strings between
// double quotes as they are, so they must not contain one. The name serves both as the IDL
// library's name and as the file name that idlgen uses.
inline constexpr TTypeLibDesc Library{
    .name = "Newsvane",
    .helpString = "Newsvane Library",
    .libid = ParseGuid("0E5B8790-FCA0-44D2-AC40-751BD6497EFC"),
    .majorVersion = 1,
    .minorVersion = 0,
    .lcid = 0x0409,
    .iface = {"IConn", ParseGuid("B2555B59-9E44-48F7-8E12-E75794406184"), IConnMembers},
    .className = "Conn",
    .classHelpString = "Newsvane Conn Object",
    .clsid = ParseGuid("AAB1B886-ABFF-4610-97C9-575A3F5F2654"),
};

}  // namespace nx::hosting::Newsvane_TLB
