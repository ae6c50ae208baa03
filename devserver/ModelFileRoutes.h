#pragma once

#include <optional>
#include <string>

namespace keldra::devserver {

class DevServer;
class Router;

// The stand-in's model hub: the speech model files under "/models/", outside "/api" and without
// authorisation, as a public hub serves them, and their digests as "/models/SHA256SUMS". Their bytes
// are small stand-ins, not usable models; faults (an error page, an empty or cut body, a slow
// answer) come from the server's fault script.
void addModelFileRoutes(Router& router);

// The bytes served for a catalogue file name ("ggml-base.bin", ...); none for any other name.
std::optional<std::string> modelFileBytes(const std::string& fileName);
// Their SHA-256 as lower-case hex; none for any other name.
std::optional<std::string> modelFileDigest(const std::string& fileName);

// The next download of each catalogue file is a wrong file: the right length and format, one byte
// changed, as a corrupted or altered download would be.
void scriptWrongModelFiles(DevServer& server);

} // namespace keldra::devserver
