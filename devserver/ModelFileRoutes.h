#pragma once

#include <optional>
#include <string>

namespace keldra::devserver {

class Router;

// The stand-in's model hub: the speech model files under "/models/", outside "/api" and without
// authorisation, as a public hub serves them. Their bytes are small stand-ins, not usable models;
// faults (an error page, an empty or cut body, a slow answer) come from the server's fault script.
void addModelFileRoutes(Router& router);

// The bytes served for a catalogue file name ("ggml-base.bin", ...); none for any other name.
std::optional<std::string> modelFileBytes(const std::string& fileName);

} // namespace keldra::devserver
