// The node handle is header-only; this unit keeps the class's pair of files.
#include "core/xml/CXmlNode.h"
