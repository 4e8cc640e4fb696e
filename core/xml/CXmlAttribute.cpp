// The attribute handle is header-only; this unit keeps the class's pair of files.
#include "core/xml/CXmlAttribute.h"
