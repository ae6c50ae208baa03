#pragma once

namespace keldra::devserver {

class Router;

// The success patterns under "/api/private/mobile/profile/success-patterns", seeded per user (a
// proposed pattern with evidence from three Threads, an active one with a proposed revision, a
// dismissed one): the list, one pattern's detail, a review (409 "stale_version" when
// "expectedVersion" is not the pattern's version), and the feature's switch under ".../settings".
// While the switch is off every pattern route answers 403 "feature_disabled". Nothing is drawn from
// the user's work: the patterns are fixed. Kept per user while the server runs.
void addSuccessPatternRoutes(Router& router);

} // namespace keldra::devserver
