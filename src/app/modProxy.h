#pragma once

#include <QString>

#include <filesystem>
#include <memory>

#include "proxy/system/ProxyStoreFactory.h"
#include "proxy/system/ProxyStoreSet.h"

// The program's only contact with the system proxy setting.
namespace modProxy {

// Switches the connection (empty name: the default connection) to the given "address:port" proxy
// with the bypass list "local". True when every store accepted the change; when one refuses, the
// stores that had taken it are put back to what they held before, and the result is false.
bool SetConnectionOptions(const QString& ConnectionName, const QString& ProxyServer);

// Switches the connection to direct access; the stored server stays. True when every store accepted.
bool DisableConnectionProxy(const QString& ConnectionName);

// False when the desktop offers no proxy store that this program can write (only the built-in
// browser then follows the switch). The main window says so once in its activity log.
bool HasDesktopStore();

// A short human name of the stores in use, e.g. "GNOME", "KDE + GNOME", "memory".
QString StoreDescription();

// Why the stores refused the last switch ("GNOME: …"), for a log line; empty after success.
QString LastStoreError();

// From now on, every proxy set on a desktop store is recorded in the user's state folder
// (veltrane::LeftOnRecord) with `lockFile`, the instance lock of the list this process owns; turning
// the proxy off removes the record. A record left by a process that died lets
// `veltrane-proxy off --if-left-on` turn that proxy off at the next login.
void KeepLeftOnRecord(const std::filesystem::path& lockFile);

// The store that routes the program's own browser engine, made when the stores are chosen. The
// browser side hands it in at start-up (this folder does not reach up into the browser's).
void SetEngineStoreMaker(veltrane::ProxyStoreFactory::StoreMaker maker);

// For tests: forgets the chosen stores, so that the next call chooses them again from the
// environment (after a test changed VELTRANE_PROXY_STORE or the desktop variables).
void ResetStores();

// For tests, in the process only: the stores every following call writes to, until ResetStores().
void UseStores(std::unique_ptr<veltrane::ProxyStoreSet> stores);

} // namespace modProxy
