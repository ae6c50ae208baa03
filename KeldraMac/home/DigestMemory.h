#pragma once

#include <QString>

#include <set>

namespace keldra {

class Defaults;

// What the device remembers of the digest, under keys shared by every account: the day last opened
// and the Threads opened from one day's digest. Main thread only.
namespace DigestMemory {

// The Thread references opened from the digest of that day; empty for any other stored day.
std::set<QString> seenThreads(const QString& date, const Defaults& defaults);
// Adds the reference to that day's set, dropping a set stored for another day.
void markThreadSeen(const QString& threadRef, const QString& date, Defaults& defaults);
bool wasOpened(const QString& date, const Defaults& defaults);
void setOpened(const QString& date, Defaults& defaults);

} // namespace DigestMemory

} // namespace keldra
