// Process-wide state of the server: module handle, live objects, server locks
// and the type information loaded from the DLL's own TYPELIB 1 resource.
#pragma once

#include <oaidl.h>

#include <string>

namespace corvel::com {

// Records the DLL's handle (DllMain does nothing else).
void setModuleHandle(HMODULE module);
// The module that holds this code (the DLL, or a test program linking it).
HMODULE moduleHandle();
// Full path of that module file, in its long form.
std::wstring modulePath();

// Counted from each object's construction to its destruction.
void objectCreated();
void objectDestroyed();
long liveObjects();
// IClassFactory::LockServer.
void lockServer(bool lock);
// True when no object lives and no lock is held.
bool canUnload();

// Type information of class `index`'s interface as IDispatch serves it; one new reference.
HRESULT interfaceTypeInfo(int index, ITypeInfo** out);
// Type information of class `index`'s coclass; one new reference.
HRESULT coclassTypeInfo(int index, ITypeInfo** out);
// Drops the cached type information; the next use loads it again.
void releaseTypeInfo();

}  // namespace corvel::com
