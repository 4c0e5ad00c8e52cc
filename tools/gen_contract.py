#!/usr/bin/env python3
"""Generates the C++ of a SOAP contract from its table (lsp_service.contract):
the data and message classes with their setters, their member descriptors,
the registration tables and the port type with its proxy.

Usage: gen_contract.py TABLE OUT_DIR    (writes OUT_DIR/lsp_service.h and .cpp)
"""
import os
import sys

BUILTIN = {
    'SmallInt': 'int16_t', 'Integer': 'int32_t', 'Int64': 'int64_t',
    'Single': 'float', 'Double': 'double', 'string': 'std::u16string',
    'WideString': 'std::u16string', 'TXSDate': 'std::unique_ptr<soap::XSDate>',
    'TXSDateTime': 'std::unique_ptr<soap::XSDateTime>', 'TByteDynArray': 'std::vector<uint8_t>',
}
SCALARS = {'int16_t', 'int32_t', 'int64_t', 'float', 'double'}


class Member:
    def __init__(self, name, type_, optional):
        self.name, self.type, self.optional = name, type_, optional


class Class:
    def __init__(self, name, kind='data'):
        self.name, self.kind, self.members, self.arrays = name, kind, [], []
        self.base = None  # element classes: the message class they derive from


def fail(where, message):
    sys.exit(f'{where}: {message}')


def parse(path):
    t = {'simple': [], 'alias': [], 'decimal': [], 'list': [], 'operations': [],
         'classes': [], 'invoke': []}
    current = None
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        where = f'{path}:{number}'
        words = raw.split('#', 1)[0].split()
        if not words:
            continue
        indented = raw[0] in ' \t'
        if indented:
            if current is None:
                fail(where, 'member outside a class')
            if words[0] == 'array':
                current.arrays.append((words[1], words[2]))
                continue
            if len(words) not in (2, 3) or (len(words) == 3 and words[2] != 'optional'):
                fail(where, 'expected: name type [optional]')
            current.members.append(Member(words[0], words[1], len(words) == 3))
            continue
        current = None
        key = words[0]
        if key in ('namespace', 'encoding', 'soapaction'):
            t[key] = words[1]
        elif key == 'interface':
            t['interface'], t['iid'] = words[1], words[2]
        elif key == 'invoke':
            t['invoke'].append(words[1])
        elif key in ('simple', 'alias'):
            t[key].append((words[1], words[2]))
        elif key in ('decimal', 'list'):
            t[key].append(words[1])
        elif key == 'operation':
            t['operations'].append(tuple(words[1:4]))
        elif key == 'class':
            current = Class(words[1])
            t['classes'].append(current)
        elif key == 'catalogue':
            c = Class(words[1])
            c.members = [Member(words[2], 'CodigoDescripcion[]', True),
                         Member('errores', 'Errores', True), Member('metadata', 'Metadata', True)]
            t['classes'].append(c)
        else:
            fail(where, f'unknown line: {key}')
    return t


def capitalised(name):
    return name[0].upper() + name[1:]


def add_messages(t):
    """The message classes (Request/Response) and their element classes (Req/Resp)."""
    messages = []
    for op, solicitud, respuesta in t['operations']:
        stem = capitalised(op)
        pair = []
        if solicitud != 'none':
            req = Class(stem + 'Request', 'message')
            req.members.append(Member('auth', 'Auth', False))
            if solicitud != '-':
                req.members.append(Member('solicitud', solicitud, False))
            pair.append((req, 'Req'))
        resp = Class(stem + 'Response', 'message')
        resp.members.append(Member('respuesta', respuesta, False))
        pair.append((resp, 'Resp'))
        for message, suffix in pair:
            element = Class(stem + suffix, 'element')
            element.base = message
            element.members = message.members
            messages += [message, element]
    t['messages'] = messages


class Types:
    def __init__(self, t):
        self.t = t
        self.simple = dict(t['simple'])
        self.alias = dict(t['alias'])
        self.decimal = set(t['decimal'])
        self.lists = set(t['list'])
        self.classes = {c.name: c for c in t['classes'] + t['messages']}

    def resolve(self, where, type_):
        """(C++ type, registered type name, child class or None, kind)."""
        if type_.endswith('[]'):
            entry = type_[:-2]
            if entry not in self.classes:
                fail(where, f'unknown class {entry}')
            if entry not in self.lists:
                fail(where, f'list of {entry} has no Array_Of_ registration')
            return f'std::vector<std::unique_ptr<{entry}>>', 'Array_Of_' + entry, entry, 'list'
        base = self.simple.get(type_) or self.alias.get(type_) or (type_ if type_ in BUILTIN else None)
        if base:
            cpp = BUILTIN[base]
            kind = 'scalar' if cpp in SCALARS else 'object' if cpp.startswith('std::unique_ptr') else 'value'
            return cpp, type_, None, kind
        if type_ in self.decimal:
            return f'std::unique_ptr<{type_}>', type_, None, 'object'
        if type_ in self.classes:
            return f'std::unique_ptr<{type_}>', type_, type_, 'object'
        fail(where, f'unknown type {type_}')


def ordered(classes, types):
    """Data classes with every class before the classes that hold it."""
    done, out = set(), []

    def visit(c, path):
        if c.name in done:
            return
        if c.name in path:
            fail(c.name, 'classes hold each other')
        for m in c.members:
            child = types.resolve(c.name, m.type)[2]
            if child:
                visit(types.classes[child], path | {c.name})
        done.add(c.name)
        out.append(c)
    for c in classes:
        if len(c.members) > 64:
            fail(c.name, 'more than 64 members (the reader keeps one bit per member)')
        visit(c, set())
    return out


GENERATED = '// Generated by tools/gen_contract.py from src/contract/lsp_service.contract; do not edit.\n'


def header(t, types, data):
    o = [GENERATED, '''// The WSLSP contract: data classes, message classes and the LspPortType port
// type. Members are public and in wire order; an optional member has a
// presence flag <member>_Specified that its setter SetSpecified_<member> sets.
// Every object owns its children: a replaced child is freed, and a list keeps
// its entries at their addresses when it grows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "soap/descriptors.h"
#include "soap/registration.h"
#include "soap/soap_client.h"
#include "soap/xsd_types.h"

namespace corvel::contract {
''']
    for d in t['decimal']:
        o.append(f'class {d} : public soap::XSDecimal {{\n public:\n  using XSDecimal::XSDecimal;\n}};\n')
    o.append('')
    for c in data + [m for m in t['messages'] if m.kind == 'message']:
        o.append(class_decl(c, types))
        if c.kind == 'message':
            for e in t['messages']:
                if e.base is c:
                    o.append(f'class {e.name} : public {c.name} {{\n public:\n  using Message = {c.name};\n'
                             f'  static const soap::ClassInfo soapClass;\n}};\n')
    o.append(f'// Identifier of the {t["interface"]} interface.\n'
             f'inline constexpr std::string_view k{t["interface"]}Iid = "{t["iid"]}";\n\n'
             f'// What the contract registers: namespace, SOAPAction, options, operations, classes, types.\n'
             f'extern const soap::InterfaceInfo k{t["interface"]}Info;\n\n'
             '// The WSLSP service: one method per operation, in slot order. A failed call\n'
             '// raises the SOAP engine\'s errors; the result belongs to the caller.\n'
             f'class {t["interface"]} {{\n public:\n  virtual ~{t["interface"]}() = default;\n')
    for op, solicitud, respuesta in t['operations']:
        stem = capitalised(op)
        arg = '' if solicitud == 'none' else f'const {stem}Req& parameters'
        o.append(f'  virtual std::unique_ptr<{stem}Resp> {op}({arg}) = 0;')
    o.append('};\n')
    o.append(f'''// The {t["interface"]} served by `client` (a proxy that keeps the client alive).
std::shared_ptr<{t["interface"]}> bind{t["interface"]}(std::shared_ptr<soap::SoapClient> client);

// Prepares `httpRio` (or a new client when null) for {t["interface"]}: document/literal
// options and the address (the homologation endpoint when empty), and returns its binding.
std::shared_ptr<{t["interface"]}> Get{t["interface"]}(bool useWSDL = false, std::string addr = {{}},
                                                std::shared_ptr<soap::SoapClient> httpRio = nullptr);

}}  // namespace corvel::contract
''')
    return '\n'.join(o)


def class_decl(c, types):
    fields, setters = [], []
    for m in c.members:
        cpp, _, _, kind = types.resolve(c.name, m.type)
        init = ' = 0' if kind == 'scalar' else ''
        fields.append(f'  {cpp} {m.name}{init};')
        if m.optional:
            fields.append(f'  bool {m.name}_Specified = false;')
            value = 'value' if kind == 'scalar' else 'std::move(value)'
            setters.append(f'  void SetSpecified_{m.name}({cpp} value) {{\n'
                           f'    {m.name} = {value};\n    {m.name}_Specified = true;\n  }}')
    o = [f'class {c.name} {{\n public:\n  static const soap::ClassInfo soapClass;\n']
    o += fields
    if setters:
        o.append('\n  // Each stores its value (freeing what it replaces) and marks the member present.')
        o += setters
    for prop, member in c.arrays:
        entry = types.resolve(c.name, next(m.type for m in c.members if m.name == member))[2]
        o.append(f'''
  // The entry of `{member}` at Index (RangeError outside 0 to length - 1); the list keeps owning it.
  {entry}* Get{prop}(int32_t Index) const;
  // Stores Item at Index (RangeError outside 0 to length - 1), freeing the entry it replaces.
  void Set{prop}(int32_t Index, std::unique_ptr<{entry}> Item);
  // The length of `{member}`.
  int32_t Get{prop}Length() const;
  // Sets the length of `{member}`: new slots are empty, dropped entries are freed (RangeError when negative).
  void Set{prop}Length(int32_t Len);''')
    o.append('};\n')
    return '\n'.join(o)


def source(t, types, data):
    iface = t['interface']
    o = [GENERATED, '#include "contract/lsp_service.h"\n\n#include "contract/contract_error.h"\n'
         '#include "soap/invoke.h"\n\nnamespace corvel::contract {\n\nnamespace {\n']
    described = data + [m for m in t['messages'] if m.kind == 'message']
    for c in described:
        o.append(f'constexpr soap::MemberInfo k{c.name}Members[] = {{')
        for m in c.members:
            _, type_name, _, _ = types.resolve(c.name, m.type)
            flag = f', &{c.name}::{m.name}_Specified' if m.optional else ''
            o.append(f'    soap::member<&{c.name}::{m.name}{flag}>("{m.name}", "{type_name}"),')
        o.append('};\n')
    o.append('}  // namespace\n')
    for c in described:
        o.append(f'const soap::ClassInfo {c.name}::soapClass{{"{c.name}", k{c.name}Members}};')
    for e in t['messages']:
        if e.kind == 'element':
            o.append(f'const soap::ClassInfo {e.name}::soapClass{{"{e.name}", k{e.base.name}Members}};')
    o.append('')
    for c in data:
        for prop, member in c.arrays:
            entry = types.resolve(c.name, next(m.type for m in c.members if m.name == member))[2]
            o.append(f'''{entry}* {c.name}::Get{prop}(int32_t Index) const {{
  if (Index < 0 || static_cast<size_t>(Index) >= {member}.size()) throwRangeError(Index);
  return {member}[static_cast<size_t>(Index)].get();
}}

void {c.name}::Set{prop}(int32_t Index, std::unique_ptr<{entry}> Item) {{
  if (Index < 0 || static_cast<size_t>(Index) >= {member}.size()) throwRangeError(Index);
  {member}[static_cast<size_t>(Index)] = std::move(Item);
}}

int32_t {c.name}::Get{prop}Length() const {{ return static_cast<int32_t>({member}.size()); }}

void {c.name}::Set{prop}Length(int32_t Len) {{
  if (Len < 0) throwRangeError(Len);
  {member}.resize(static_cast<size_t>(Len));
}}
''')
    o.append('namespace {\n')
    o.append('constexpr soap::InvokeOption kInvokeOptions[] = {'
             + ', '.join(f'soap::InvokeOption::{i}' for i in t['invoke']) + '};\n')
    o.append('constexpr soap::OperationInfo kOperations[] = {')
    for op, solicitud, _ in t['operations']:
        stem = capitalised(op)
        req = 'nullptr' if solicitud == 'none' else f'&{stem}Req::soapClass'
        o.append(f'    {{"{op}", {req}, &{stem}Resp::soapClass}},')
    o.append('};\n')
    registered = [m for m in t['messages']] + data
    o.append('constexpr soap::ClassRegistration kClasses[] = {')
    o += [f'    {{&{c.name}::soapClass, "{c.name}"}},' for c in registered]
    o.append('};\n')
    o.append('constexpr soap::SerializeOptionsRegistration kSerializeOptions[] = {')
    o += [f'    {{&{c.name}::soapClass, soap::xoLiteralParam}},' for c in t['messages'] if c.kind == 'message']
    o.append('};\n')
    o.append('constexpr soap::TypeRegistration kTypes[] = {')
    o += [f'    {{"{n}", soap::TypeCategory::Simple, "{b}"}},' for n, b in t['simple']]
    o += [f'    {{"{n}", soap::TypeCategory::Alias, "{b}"}},' for n, b in t['alias']]
    o += [f'    {{"Array_Of_{n}", soap::TypeCategory::List, "{n}"}},' for n in t['list']]
    o += [f'    {{"{n}", soap::TypeCategory::Decimal, "TXSDecimal"}},' for n in t['decimal']]
    o.append('};\n')
    o.append('}  // namespace\n')
    o.append(f'const soap::InterfaceInfo k{iface}Info{{\n    "{iface}", k{iface}Iid, "{t["namespace"]}", "{t["encoding"]}",\n'
             f'    "{t["soapaction"]}", kInvokeOptions, kOperations, kClasses, kSerializeOptions, kTypes}};\n')
    o.append(f'namespace {{\n\nclass {iface}Proxy final : public {iface} {{\n public:\n'
             f'  explicit {iface}Proxy(std::shared_ptr<soap::SoapClient> client) : client_(std::move(client)) {{}}\n')
    for i, (op, solicitud, _) in enumerate(t['operations']):
        stem = capitalised(op)
        if solicitud == 'none':
            o.append(f'  std::unique_ptr<{stem}Resp> {op}() override {{\n'
                     f'    return soap::invoke<{stem}Resp>(*client_, k{iface}Info, kOperations[{i}]);\n  }}')
        else:
            o.append(f'  std::unique_ptr<{stem}Resp> {op}(const {stem}Req& parameters) override {{\n'
                     f'    return soap::invoke<{stem}Resp>(*client_, k{iface}Info, kOperations[{i}], parameters);\n  }}')
    o.append(f'\n private:\n  std::shared_ptr<soap::SoapClient> client_;\n}};\n\n}}  // namespace\n')
    o.append(f'std::shared_ptr<{iface}> bind{iface}(std::shared_ptr<soap::SoapClient> client) {{\n'
             f'  return std::make_shared<{iface}Proxy>(std::move(client));\n}}\n')
    o.append('}  // namespace corvel::contract\n')
    return '\n'.join(o)


def write(path, text):
    # Leave an unchanged file alone so that dependants are not rebuilt.
    if os.path.exists(path) and open(path, encoding='utf-8').read() == text:
        return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    table, out = sys.argv[1], sys.argv[2]
    t = parse(table)
    add_messages(t)
    types = Types(t)
    data = ordered(t['classes'], types)
    os.makedirs(os.path.join(out, 'contract'), exist_ok=True)
    write(os.path.join(out, 'contract', 'lsp_service.h'), header(t, types, data))
    write(os.path.join(out, 'contract', 'lsp_service.cpp'), source(t, types, data))


if __name__ == '__main__':
    main()
