// The one writer and the one reader of contract objects, driven by their
// class descriptors.
#pragma once

#include "soap/descriptors.h"
#include "xml/xml.h"

namespace corvel::soap {

struct WriteOptions {
  bool dontSendEmptyNodes = true;   // leave out empty texts and missing objects
  bool resetDefaultNamespace = false;  // give each member element xmlns="" (children of the body element)
};

// Writes the members of `object`, an object of `cls`, as child elements in
// member order.
void writeMembers(xml::Writer& writer, const ClassInfo& cls, const void* object, const WriteOptions& options);

// Reads the child elements of `element` into `object`, an object of `cls`:
// by local name, first untaken occurrence, lists from every occurrence.
// Throws ConversionError for a value that does not parse or fit.
void readMembers(const xml::Element& element, const ClassInfo& cls, void* object);

}  // namespace corvel::soap
