#include "machining/McList.h"

CWoxMcList::~CWoxMcList() = default;
