#pragma once

namespace keldra {

// Reads, on a worker, what the first paint of any window needs whatever the program's state: the
// session bus connection, which the appearance's portal read opens; the font list (fontconfig's
// configuration and cache files); and the log's redaction patterns, which the first message would
// otherwise compile on the thread that logs it. The image format plugins are not among them: the
// first window opens none (ApplicationStyle). The main thread meanwhile builds the window; where it needs
// one of them first, it waits for the worker's reading instead of doing it again.
void prefetchForFirstPaint();

// Waits for those readings. A start that hands over exits at once, maybe before the font list is
// read; the reading must end while the application object it asks is still there.
void waitForStartupPrefetch();

} // namespace keldra
