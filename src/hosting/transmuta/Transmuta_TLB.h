#pragma once

#include "hosting/TypeLibDescription.h"

// The type library of the Transmuta server: class Expert, interface IExpert.
namespace nx::hosting::Transmuta_TLB {

using namespace platform;

inline constexpr TMemberDesc IExpertMembers[] = {
    PropertyGet("InputFileName", 1, VT_BSTR),
    PropertyPut("InputFileName", 1, VT_BSTR),
    PropertyGet("OutputFileName", 2, VT_BSTR),
    PropertyPut("OutputFileName", 2, VT_BSTR),
    PropertyGet("OutputPath", 15, VT_BSTR),
    PropertyPut("OutputPath", 15, VT_BSTR),
    Method("HTMLEncode", 3, VT_BSTR, {"strIn", VT_BSTR}),
    Method("HTMLDecode", 4, VT_BSTR, {"strIn", VT_BSTR}),
    Method("URLEncode", 5, VT_BSTR, {"strIn", VT_BSTR}),
    Method("URLDecode", 6, VT_BSTR, {"strIn", VT_BSTR}),
    Method("Base64EncodeStr", 7, VT_BSTR, {"strIn", VT_BSTR}),
    Method("Base64DecodeStr", 8, VT_BSTR, {"strIn", VT_BSTR}),
    Method("Base64EncodeFile", 9, VT_BOOL),
    Method("Base64DecodeFile", 10, VT_BOOL),
    Method("UUEncodeStr", 11, VT_BSTR, {"strIn", VT_BSTR}),
    Method("UUDecodeStr", 12, VT_BSTR, {"strIn", VT_BSTR}),
    Method("UUEncodeFile", 13, VT_BOOL),
    Method("UUDecodeFile", 14, VT_BOOL),
    Method("GetMIMEType", 16, VT_BSTR, {"strFileName", VT_BSTR}),
    Method("GetMIMEExt", 17, VT_BSTR, {"strMimeType", VT_BSTR}),
    Method("GetMIMEDesc", 18, VT_BSTR, {"strMimeType", VT_BSTR}),
    PropertyGet("Error", 21, VT_BSTR),
    PropertyGet("Version", 22, VT_BSTR),
    Method("YEncodeFile", 23, VT_BOOL),
    Method("YDecodeFile", 24, VT_BOOL),
    PropertyGet("UnicodeText", 25, VT_BOOL),
    PropertyPut("UnicodeText", 25, VT_BOOL),
};

// The GUIDs are parsed at compile time, so a malformed one stops the build. The registry entry for
// the class must carry this clsid.
inline constexpr TTypeLibDesc Library{
    .name = "Transmuta",
    .helpString = "Transmuta Library",
    .libid = ParseGuid("AFC85A58-33E8-41A1-886B-CDCDE02ADE07"),
    .majorVersion = 1,
    .minorVersion = 0,
    .lcid = 0x0409,
    .iface = {"IExpert", ParseGuid("DAAA54A6-918D-4CCB-8469-405296212A90"), IExpertMembers},
    .className = "Expert",
    .classHelpString = "Transmuta Expert Object",
    .clsid = ParseGuid("CA0A6DD3-FB50-4CA3-B322-37A756BD7C36"),
};

}  // namespace nx::hosting::Transmuta_TLB
