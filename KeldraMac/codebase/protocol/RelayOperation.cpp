/*
 * Converts relayed worker calls between JSON and the RelayOperation union. Reading enters at the
 * RelayOperation from_json, which passes the "op" key and the name table to wire::decodeUnion; the
 * converters above it each handle the fields of one alternative. Writing goes the other way
 * through wire::encodeUnion. A new kind of call needs a struct, a pair of converters, a variant
 * alternative and a name.
 */
#include "codebase/protocol/RelayOperation.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, RelayOperationRegister& value)
{
    // The braces fill the fields by position, so the reads must follow the declaration order. The
    // record is complete before the assignment: if a read throws, value keeps its old contents.
    value = RelayOperationRegister{wire::required<QString>(j, "requestId"),
        wire::required<WorkerRegisterRequest>(j, "body")};
}

void to_json(json::Json& j, const RelayOperationRegister& value)
{
    wire::write(j, "requestId", value.requestId);
    wire::write(j, "body", value.body);
}

void from_json(const json::Json& j, RelayOperationClaim& value)
{
    // Both ids are QString, so swapping these two reads would still compile and would cross them.
    value = RelayOperationClaim{wire::required<QString>(j, "workerId"),
        wire::required<QString>(j, "requestId"),
        wire::required<WorkerClaimRequest>(j, "body")};
}

void to_json(json::Json& j, const RelayOperationClaim& value)
{
    wire::write(j, "workerId", value.workerId);
    wire::write(j, "requestId", value.requestId);
    wire::write(j, "body", value.body);
}

void from_json(const json::Json& j, RelayOperationHeartbeat& value)
{
    value = RelayOperationHeartbeat{wire::required<QString>(j, "workerId"),
        wire::required<WorkerHeartbeatRequest>(j, "body")};
}

void to_json(json::Json& j, const RelayOperationHeartbeat& value)
{
    wire::write(j, "workerId", value.workerId);
    wire::write(j, "body", value.body);
}

void from_json(const json::Json& j, RelayOperationComplete& value)
{
    value = RelayOperationComplete{wire::required<QString>(j, "investigationId"),
        wire::required<InvestigationCompleteRequest>(j, "body")};
}

void to_json(json::Json& j, const RelayOperationComplete& value)
{
    wire::write(j, "investigationId", value.investigationId);
    wire::write(j, "body", value.body);
}

void from_json(const json::Json& j, RelayOperationStop& value)
{
    value = RelayOperationStop{wire::required<QString>(j, "workerId")};
}

void to_json(json::Json& j, const RelayOperationStop& value)
{
    wire::write(j, "workerId", value.workerId);
}

namespace {

// Pairs with RelayOperation::Value by position: "heartbeat" at index 2 stands for the third
// alternative, RelayOperationHeartbeat. Reorder both lists together.
constexpr std::array<const char*, 5> relayOperationNames{"register", "claim", "heartbeat", "complete", "stop"};

} // namespace

void from_json(const json::Json& j, RelayOperation& value)
{
    value.value = wire::decodeUnion<RelayOperation::Value>(j, "op", relayOperationNames, "unknown RelayOperation ");
}

void to_json(json::Json& j, const RelayOperation& value)
{
    wire::encodeUnion(j, value.value, "op", relayOperationNames);
}

} // namespace keldra
