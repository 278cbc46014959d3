#pragma once

// The dual interfaces as a compiled client declares them from the type
// libraries: after IDispatch, the members in table order, a property's
// reader before its writer, the result as the last parameter.
#include <windows.h>
#include <oaidl.h>

// {B2555B59-9E44-48F7-8E12-E75794406184}
inline constexpr IID IID_IConn = {0xB2555B59, 0x9E44, 0x48F7, {0x8E, 0x12, 0xE7, 0x57, 0x94, 0x40, 0x61, 0x84}};
// {DAAA54A6-918D-4CCB-8469-405296212A90}
inline constexpr IID IID_IExpert = {0xDAAA54A6, 0x918D, 0x4CCB, {0x84, 0x69, 0x40, 0x52, 0x96, 0x21, 0x2A, 0x90}};

struct IConn : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE SetNewsgroup(BSTR strNewsgroupName, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FirstArticle(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LastArticle(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentArticle(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TotalArticles(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE NextArticle(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArticleHeaders(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaderField(BSTR strFieldName, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAllNewsgroups(BSTR strFileName, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArticle(BSTR strArticle, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArticleByNumber(LONG intArticle, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArticleByID(BSTR strArticleID, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrepareToPost() = 0;
  virtual HRESULT STDMETHODCALLTYPE PostArticle(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MessageID(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MessageID(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Subject(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Subject(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FromName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FromName(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FromAddress(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FromAddress(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReplyTo(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReplyTo(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Organization(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Organization(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FollowUpTo(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FollowUpTo(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExpirationDate(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ExpirationDate(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Distribution(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Distribution(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Groups(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Groups(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ContentType(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ContentType(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearAttachments() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CharSet(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CharSet(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CustomCharSet(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CustomCharSet(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Encoding(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Encoding(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PGPPath(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PGPPath(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PGPParams(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PGPParams(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SuppressMsgBody(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SuppressMsgBody(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WordWrap(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_WordWrap(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WordWrapLen(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_WordWrapLen(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BodyText(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BodyText(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearBodyText() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBodyTextFromFile(BSTR strInputFile, VARIANT_BOOL bolEraseInputFile,
                                                        VARIANT_BOOL bolShowWindow, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DateTime(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DateTime(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveNewsgroupList(BSTR strFileName, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UserName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UserName(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Password(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Password(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Server(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Server(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NNTPLog(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NNTPLog(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Connected(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TimeOut(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TimeOut(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddExtraHeader(BSTR strExtraHeader, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddAttachment(BSTR strAttach, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(BSTR strData, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearExtraHeaders() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_References(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_References(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttachmentInfo(SHORT intAttachmentNumber, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AttContentType(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AttFileName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveAttachment(SHORT intAttachmentNumber, VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AttFileSize(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AttachmentCount(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AttachmentDirectory(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AttachmentDirectory(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNextArticleHeaders(LONG intCount, VARIANT* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewsGroups(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Lines(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreviousArticle(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateGroupInfo(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Encryption(SHORT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Encryption(SHORT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VerifyServer(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_VerifyServer(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CAFile(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CAFile(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SecurityInfo(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UseOverview(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UseOverview(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UnicodeText(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UnicodeText(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNextOverview(LONG intCount, VARIANT* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ArticleDate(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MaxCallTime(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MaxCallTime(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MaxArticleSize(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MaxArticleSize(LONG value) = 0;
};

struct IExpert : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_InputFileName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_InputFileName(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_OutputFileName(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_OutputFileName(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_OutputPath(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_OutputPath(BSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE HTMLEncode(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE HTMLDecode(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE URLEncode(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE URLDecode(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Base64EncodeStr(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Base64DecodeStr(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Base64EncodeFile(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Base64DecodeFile(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UUEncodeStr(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UUDecodeStr(BSTR strIn, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UUEncodeFile(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UUDecodeFile(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMIMEType(BSTR strFileName, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMIMEExt(BSTR strMimeType, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMIMEDesc(BSTR strMimeType, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Error(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE YEncodeFile(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE YDecodeFile(VARIANT_BOOL* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UnicodeText(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UnicodeText(VARIANT_BOOL value) = 0;
};
