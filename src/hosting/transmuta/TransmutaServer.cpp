// The Transmuta in-process server: class Expert behind IExpert.
#include "expert/ConvAuto.h"
#include "hosting/AutoObject.h"
#include "hosting/InprocServer.h"
#include "hosting/transmuta/Transmuta_TLB.h"

namespace nx::hosting {

namespace {

constexpr std::array ExpertBindings{
    BindGet<&TExpert::InputFileName>(1),
    BindPut<&TExpert::SetInputFileName>(1),
    BindGet<&TExpert::OutputFileName>(2),
    BindPut<&TExpert::SetOutputFileName>(2),
    BindGet<&TExpert::OutputPath>(15),
    BindPut<&TExpert::SetOutputPath>(15),
    BindMethod<&TExpert::HTMLEncode>(3),
    BindMethod<&TExpert::HTMLDecode>(4),
    BindMethod<&TExpert::URLEncode>(5),
    BindMethod<&TExpert::URLDecode>(6),
    BindMethod<&TExpert::Base64EncodeStr>(7),
    BindMethod<&TExpert::Base64DecodeStr>(8),
    BindMethod<&TExpert::Base64EncodeFile>(9),
    BindMethod<&TExpert::Base64DecodeFile>(10),
    BindMethod<&TExpert::UUEncodeStr>(11),
    BindMethod<&TExpert::UUDecodeStr>(12),
    BindMethod<&TExpert::UUEncodeFile>(13),
    BindMethod<&TExpert::UUDecodeFile>(14),
    BindMethod<&TExpert::GetMIMEType>(16),
    BindMethod<&TExpert::GetMIMEExt>(17),
    BindMethod<&TExpert::GetMIMEDesc>(18),
    BindGet<&TExpert::Error>(21),
    BindGet<&TExpert::Version>(22),
    BindMethod<&TExpert::YEncodeFile>(23),
    BindMethod<&TExpert::YDecodeFile>(24),
    BindGet<&TExpert::UnicodeText>(25),
    BindPut<&TExpert::SetUnicodeText>(25),
};

// Made when the library is loaded, freed when it is unloaded.
TInprocServer server(Transmuta_TLB::Library, &TAutoObject<TExpert, ExpertBindings, Transmuta_TLB::IExpertMembers>::Create);

}  // namespace

// The server object has internal linkage, so code outside this file reaches it through this
// function.
TInprocServer& ThisServer() { return server; }

}  // namespace nx::hosting
