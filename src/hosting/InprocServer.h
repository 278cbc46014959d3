#pragma once

#include "hosting/ClassFactory.h"
#include "hosting/ServerCounters.h"

namespace nx::hosting {

// What an in-process server library exports, for its one class: the class
// factory, the unload question and self-registration in the registry named
// by TRegistry::DefaultPath.
class TInprocServer {
 public:
  TInprocServer(const TTypeLibDesc& library, TClassFactory::Creator create)
      : library_(library), factory_(library, counters_, create) {}

  // The factory's iid interface; CLASS_E_CLASSNOTAVAILABLE (out cleared)
  // for another class.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  // S_OK when nothing holds the server, which then lets go of its loaded
  // type information too; S_FALSE otherwise.
  HRESULT CanUnloadNow();
  // moduleAddress is any address inside the server library. E_FAIL on any failure.
  HRESULT RegisterServer(const void* moduleAddress);
  HRESULT UnregisterServer();

 private:
  const TTypeLibDesc& library_;
  TServerCounters counters_;
  TClassFactory factory_;
};

}  // namespace nx::hosting

namespace nx::hosting {

// The server of the library being built; each server library defines it.
TInprocServer& ThisServer();

}  // namespace nx::hosting
