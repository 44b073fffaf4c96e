// Messages the host may send as JSON text:
//   {"calling_method_name": "name", "calling_method_params": <any JSON value>}
// Handlers are registered by name; the game registers none today, so every
// message ends in a log line and nothing else.
#pragma once

#include <functional>
#include <string>

namespace qcjni {

// Receives the params value as JSON text (empty when the message has none).
using HostMessageHandler = std::function<void(const std::string& paramsJson)>;

void addHostMessageHandler(const std::string& name, HostMessageHandler handler);
void removeHostMessageHandlers();

struct HostMessage {
    std::string name;
    std::string params;  // raw JSON text of the value
};

// False for anything that is not one JSON object with a string
// "calling_method_name"; *error then says why.
bool parseHostMessage(const std::string& json, HostMessage& out, std::string* error);

// Parses and runs the handler; true when one ran. Bad or unknown messages are logged.
bool deliverHostMessage(const std::string& json);

}  // namespace qcjni
