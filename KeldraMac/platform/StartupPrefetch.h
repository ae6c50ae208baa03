#pragma once

namespace keldra {

// Reads fontconfig's configuration on a thread of its own: the longest of the readings the first
// paint needs, it needs no application object, and started before main it runs beside the
// program's static initialisation and the loading of the platform plugin. Once started, later
// calls do nothing.
void startFontConfigurationRead();

// Starts that reading unless already started, and a worker that compiles the log's redaction
// patterns, which the first message (making the application object logs some) would otherwise
// compile on the thread that logs it.
void prefetchBeforeApplication();

// Waits for that configuration. The main thread calls it before it first lays out text: fontconfig
// reads the configuration again for a caller that finds none yet, so a layout during the reading
// would do the whole reading twice. Returns at once when it was never started or has ended.
void waitForFontConfiguration();

// Reads, on a worker, what the first paint of any window needs whatever the program's state: the
// session bus connection, which the appearance's portal read opens, the system bus connection,
// which the sleep watcher opens, and the font list
// (fontconfig's font cache files, once its configuration is read). The image format plugins are
// not among them: the first window opens none (ApplicationStyle). The main thread meanwhile builds
// the window; where it needs one of them first, it waits for the worker's reading instead of doing
// it again.
void prefetchForFirstPaint();

// Opens, on a worker, the keychain's libraries: a start that does not hand over reads its session
// from the keychain as the first window paints, and its first job would open them on the main
// thread. Called once that window is built, not before: opening libraries holds the dynamic
// loader's lock throughout, and building the window takes that lock (a thread's first
// thread-local object, a plugin), so it would wait for the whole opening.
void prefetchForSession();

// Waits for all of those readings. A start that hands over exits at once, maybe before the font
// list is read; the reading must end while the application object it asks is still there.
void waitForStartupPrefetch();

} // namespace keldra
