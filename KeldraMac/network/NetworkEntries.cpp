/*
 * Exports, under an unmangled name, a table whose makeClient entry builds a QtNetworkClient from
 * the given options.
 */
#include "network/QtNetworkClient.h"

namespace {

std::unique_ptr<keldra::NetworkClient> makeClient(const keldra::NetworkClient::Options& options)
{
    return std::make_unique<keldra::QtNetworkClient>(options);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const keldra::NetworkEntries keldra_network_entries{
    .makeClient = &makeClient,
};
