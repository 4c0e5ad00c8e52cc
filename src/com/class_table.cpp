/*
 * Fills the class table from an included list and finds entries by a linear CLSID scan.
 */
#include "com/class_info.h"
#include "com/classes.h"

namespace corvel::com {

const ClassInfo kClasses[kClassCount] = {
#include "com/class_table.inc"
};

const ClassInfo* findClass(REFCLSID clsid) {
  for (const ClassInfo& cls : kClasses)
    if (IsEqualCLSID(cls.clsid, clsid)) return &cls;
  return nullptr;
}

}  // namespace corvel::com
