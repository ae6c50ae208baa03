#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace keldra::devserver {

class Router;
class Store;

// The sign-in server: "/auth/oauth2/authorize" (authorization code with PKCE, S256 only, approved
// at once for the demo user or the known user named by "login_hint"), "/auth/oauth2/token"
// (authorization code and refresh token grants, refresh tokens rotate) and the web sign-out
// detour "/mobile/sign-out". The ID tokens it issues are the bearer tokens the API accepts.
// Codes live in memory, refresh tokens in the store; the clock, when given, stamps the ID tokens.
void addAuthRoutes(Router& router, Store& store, std::function<std::chrono::system_clock::time_point()> clock);

// Ends every session of the user: its ID tokens and refresh tokens stop working.
void revokeUserSessions(Store& store, const std::string& userId);

} // namespace keldra::devserver
