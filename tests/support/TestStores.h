#pragma once

#include "proxy/system/MemoryProxyState.h"

// The system proxy stores of the tests, put into modProxy from inside the process: the program
// chooses among the real stores only, and no variable or argument reaches these.
namespace TestStores {

// What the memory store of UseMemoryStore() was told; one state for the whole process.
veltrane::MemoryProxyState& MemoryStoreState();

// modProxy writes to the memory store, then the browser engine, as to a desktop store.
void UseMemoryStore();

// modProxy writes to a store that refuses every change, then the browser engine.
void UseRefusingStore();

} // namespace TestStores
