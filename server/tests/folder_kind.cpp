/*
 * Limits the parameterised storage tests to the data folder wherever this definition is linked.
 */
#include "storage_under_test.h"

namespace lanxi::server::testing {

std::vector<StorageKind> kinds_under_test() { return {StorageKind::folder}; }

}  // namespace lanxi::server::testing
