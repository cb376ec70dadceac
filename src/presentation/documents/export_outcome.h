#pragma once

namespace tessaly {

// How a document export ended. An export reports its own failure, and a file saved that no
// viewer opened, to the user once; a caller shows a success message only for `done`.
enum class ExportOutcome { done, cancelled, savedNotOpened, failed };

} // namespace tessaly
