// What a binding tells the engine about a port type: its namespace, SOAPAction
// pattern, invoke options, operations and the classes and types it registers.
// Contracts define these as constant tables; calls check against them.
#pragma once

#include <span>
#include <string_view>

#include "soap/descriptors.h"

namespace corvel::soap {

enum class InvokeOption : uint8_t { ioDocument, ioLiteral };

// Serialisation options of a registered class.
enum SerializationOptions : uint8_t { xoLiteralParam = 1 };

struct ClassRegistration {
  const ClassInfo* cls;
  std::string_view xmlName;  // the XML type name it is registered under
};

struct SerializeOptionsRegistration {
  const ClassInfo* cls;
  uint8_t options;  // SerializationOptions
};

enum class TypeCategory : uint8_t { Simple, Alias, List, Decimal };

struct TypeRegistration {
  std::string_view name;      // "PuntoVenta", "Array_Of_GuiaSolicitud", "Importe"
  TypeCategory category;
  std::string_view base;      // built-in base or entry class ("Integer", "GuiaSolicitud", "TXSDecimal")
};

struct OperationInfo {
  std::string_view name;        // operation name on the wire ("generarLiquidacion")
  const ClassInfo* request;     // declared argument class, nullptr when it takes none
  const ClassInfo* response;    // declared result class
};

struct InterfaceInfo {
  std::string_view name;               // "LspPortType"
  std::string_view iid;                // "{...}"
  std::string_view targetNamespace;
  std::string_view encoding;           // of a published description only
  std::string_view defaultSoapAction;  // may hold "%operationName%"
  std::span<const InvokeOption> invokeOptions;
  std::span<const OperationInfo> operations;  // in slot order
  std::span<const ClassRegistration> classes;
  std::span<const SerializeOptionsRegistration> serializeOptions;
  std::span<const TypeRegistration> types;
};

// The SOAPAction of `operation`: the default pattern with "%operationName%" replaced.
std::string soapActionFor(const InterfaceInfo& port, std::string_view operation);

// The operation named `name`, or nullptr.
const OperationInfo* findOperation(const InterfaceInfo& port, std::string_view name);

// Throws SoapDomConvertError "Remotable Type %s not registered" when `cls`, or a
// class or type that its members use (recursively), is not registered with `port`.
void checkRegistered(const InterfaceInfo& port, const ClassInfo& cls);

}  // namespace corvel::soap
