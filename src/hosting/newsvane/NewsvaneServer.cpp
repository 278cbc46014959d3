// The Newsvane in-process server: class Conn behind IConn.
#include "hosting/AutoObject.h"
#include "hosting/InprocServer.h"
#include "hosting/newsvane/Newsvane_TLB.h"
#include "news/NNTPAuto.h"

namespace nx::hosting {

namespace {

// Each row ties a member function of TConn to the dispatch id under which callers reach it. A
// read/write property takes two rows with one id, reader first: id 15 has MessageID and then
// SetMessageID. A read-only property such as FirstArticle has its reader alone. The rows follow
// the order of IConnMembers, and the ids jump from 59 to 62 in both tables. The table is constexpr
// because the static_assert below reads it during compilation, and it is also a template argument
// of TAutoObject. The array's length is deduced, so adding a row needs no count changed.
constexpr std::array ConnBindings{
    BindMethod<&TConn::SetNewsgroup>(1),
    BindGet<&TConn::FirstArticle>(2),
    BindGet<&TConn::LastArticle>(3),
    BindGet<&TConn::CurrentArticle>(4),
    BindGet<&TConn::TotalArticles>(5),
    BindMethod<&TConn::NextArticle>(6),
    BindMethod<&TConn::GetArticleHeaders>(7),
    BindMethod<&TConn::GetHeaderField>(8),
    BindMethod<&TConn::GetAllNewsgroups>(9),
    BindMethod<&TConn::GetArticle>(10),
    BindMethod<&TConn::GetArticleByNumber>(11),
    BindMethod<&TConn::GetArticleByID>(12),
    BindMethod<&TConn::PrepareToPost>(13),
    BindMethod<&TConn::PostArticle>(14),
    BindGet<&TConn::MessageID>(15),
    BindPut<&TConn::SetMessageID>(15),
    BindGet<&TConn::Subject>(16),
    BindPut<&TConn::SetSubject>(16),
    BindGet<&TConn::FromName>(17),
    BindPut<&TConn::SetFromName>(17),
    BindGet<&TConn::FromAddress>(18),
    BindPut<&TConn::SetFromAddress>(18),
    BindGet<&TConn::ReplyTo>(19),
    BindPut<&TConn::SetReplyTo>(19),
    BindGet<&TConn::Organization>(20),
    BindPut<&TConn::SetOrganization>(20),
    BindGet<&TConn::FollowUpTo>(21),
    BindPut<&TConn::SetFollowUpTo>(21),
    BindGet<&TConn::ExpirationDate>(22),
    BindPut<&TConn::SetExpirationDate>(22),
    BindGet<&TConn::Distribution>(23),
    BindPut<&TConn::SetDistribution>(23),
    BindGet<&TConn::Groups>(24),
    BindPut<&TConn::SetGroups>(24),
    BindGet<&TConn::ContentType>(25),
    BindPut<&TConn::SetContentType>(25),
    BindMethod<&TConn::ClearAttachments>(26),
    BindGet<&TConn::CharSet>(27),
    BindPut<&TConn::SetCharSet>(27),
    BindGet<&TConn::CustomCharSet>(28),
    BindPut<&TConn::SetCustomCharSet>(28),
    BindGet<&TConn::Encoding>(29),
    BindPut<&TConn::SetEncoding>(29),
    BindGet<&TConn::PGPPath>(30),
    BindPut<&TConn::SetPGPPath>(30),
    BindGet<&TConn::PGPParams>(31),
    BindPut<&TConn::SetPGPParams>(31),
    BindGet<&TConn::SuppressMsgBody>(32),
    BindPut<&TConn::SetSuppressMsgBody>(32),
    BindGet<&TConn::WordWrap>(33),
    BindPut<&TConn::SetWordWrap>(33),
    BindGet<&TConn::WordWrapLen>(34),
    BindPut<&TConn::SetWordWrapLen>(34),
    BindGet<&TConn::BodyText>(35),
    BindPut<&TConn::SetBodyText>(35),
    BindMethod<&TConn::ClearBodyText>(36),
    BindMethod<&TConn::GetBodyTextFromFile>(37),
    BindGet<&TConn::DateTime>(38),
    BindPut<&TConn::SetDateTime>(38),
    BindMethod<&TConn::SaveNewsgroupList>(39),
    BindGet<&TConn::UserName>(40),
    BindPut<&TConn::SetUserName>(40),
    BindGet<&TConn::Password>(41),
    BindPut<&TConn::SetPassword>(41),
    BindGet<&TConn::Server>(42),
    BindPut<&TConn::SetServer>(42),
    BindGet<&TConn::NNTPLog>(43),
    BindPut<&TConn::SetNNTPLog>(43),
    BindGet<&TConn::Connected>(44),
    BindGet<&TConn::Response>(45),
    BindGet<&TConn::TimeOut>(46),
    BindPut<&TConn::SetTimeOut>(46),
    BindMethod<&TConn::AddExtraHeader>(47),
    BindMethod<&TConn::AddAttachment>(48),
    BindMethod<&TConn::Write>(49),
    BindMethod<&TConn::ClearExtraHeaders>(50),
    BindGet<&TConn::References>(51),
    BindPut<&TConn::SetReferences>(51),
    BindMethod<&TConn::GetAttachmentInfo>(52),
    BindGet<&TConn::AttContentType>(53),
    BindGet<&TConn::AttFileName>(54),
    BindMethod<&TConn::SaveAttachment>(55),
    BindGet<&TConn::AttFileSize>(56),
    BindGet<&TConn::AttachmentCount>(57),
    BindGet<&TConn::AttachmentDirectory>(58),
    BindPut<&TConn::SetAttachmentDirectory>(58),
    BindMethod<&TConn::GetNextArticleHeaders>(59),
    BindGet<&TConn::NewsGroups>(62),
    BindGet<&TConn::Lines>(63),
    BindGet<&TConn::Version>(64),
    BindMethod<&TConn::PreviousArticle>(65),
    BindMethod<&TConn::UpdateGroupInfo>(66),
};
// The comparison runs during compilation, and a false result stops the build with this message,
// before a call could reach the wrong function. Names, types and parameters are declared in
// IConnMembers and the functions behind them here, so a change to a member has to be made in both
// tables.
static_assert(Matches(Newsvane_TLB::IConnMembers, ConnBindings), "IConn bindings differ from the type library");

// Made when the library is loaded, freed when it is unloaded.
TInprocServer server(Newsvane_TLB::Library, &TAutoObject<TConn, ConnBindings>::Create);

}  // namespace

// This is the one name that the file gives to other source files, as the server object itself sits
// in the unnamed namespace. The four exports in ServerExports.cpp reach the server through it.
// Each server library links a single definition of this function; a second one would clash at link
// time.
TInprocServer& ThisServer() { return server; }

}  // namespace nx::hosting
