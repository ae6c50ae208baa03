#pragma once

namespace keldra::devserver {

class Router;
class Store;

// The Gmail side of the demo account: its setup state (two connected accounts, the second needing
// to be connected again), putting the setup aside, and saving an email draft into Gmail's Drafts:
// the first save asks which account, the second account refuses drafts, a draft saved before is
// updated in place.
void addGmailRoutes(Router& router, Store& store);

} // namespace keldra::devserver
