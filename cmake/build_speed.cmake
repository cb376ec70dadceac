# A cold build spent most of its time parsing the same standard library, Qt, QCoro,
# nlohmann/json and GoogleTest headers in every file and generating the same template code
# again in each object. Precompiled headers parse them once per family of targets that share
# compiler flags; unity builds compile a target's files in batches, so a batch generates
# shared template code once.

option(TESSALY_UNITY_BUILD "Compile each target's files in batches (faster cold builds)" ON)
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns the precompiled headers off, e.g. to check that
# every file includes what it uses.

set(TESSALY_PCH_STD
  <algorithm> <array> <chrono> <cmath> <functional> <memory> <optional> <stdexcept> <string>
  <string_view> <utility> <vector>)
set(TESSALY_PCH_CORE ${TESSALY_PCH_STD}
  <QByteArray> <QColor> <QDate> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QHash>
  <QImage> <QList> <QNetworkAccessManager> <QNetworkReply> <QObject> <QPointer> <QSet>
  <QString> <QStringList> <QTimer> <QtConcurrent/QtConcurrentRun>
  <qcoro/qcorotask.h> <qcoro/qcorotimer.h> <qcoro/qcorofuture.h> <nlohmann/json.hpp>)
set(TESSALY_PCH_UI ${TESSALY_PCH_CORE}
  <QApplication> <QFontMetricsF> <QHBoxLayout> <QLabel> <QLineEdit> <QMouseEvent> <QPainter>
  <QPainterPath> <QScrollArea> <QScrollBar> <QVBoxLayout> <QVariantAnimation> <QWidget>)
set(TESSALY_PCH_TEST ${TESSALY_PCH_UI}
  <QSignalSpy> <QTemporaryDir> <QTest> <gmock/gmock.h> <gtest/gtest.h>)
set(TESSALY_PCH_SERVER ${TESSALY_PCH_STD} <httplib.h> <nlohmann/json.hpp> <sqlite3.h>)

# Batch sizes: large enough that a batch shares most of its template code, small enough that
# two cores still find two batches to work on and one edited file does not rebuild a crowd.
# Loading a precompiled header costs a file seconds of its own (the headers are hundreds of
# megabytes in memory), so fewer, larger batches also pay that price fewer times.
function(tessaly_unity_build target batch_size)
  if(TESSALY_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  endif()
endfunction()

# moc's output of a target is one more file, empty where the target declares no Q_OBJECT (the
# tests, benchmarks and tools), that spent seconds loading the precompiled header for nothing.
# The libraries' moc output is real code that includes most of their headers: it keeps the
# precompiled header. Call it from the folder that defines the target.
function(tessaly_moc_without_pch target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# In a batch only the generated file is the "main file", so GCC takes the coroutine frames of
# the included files' functions for types that could break the one-definition rule.
if(TESSALY_UNITY_BUILD)
  add_compile_options(-Wno-subobject-linkage)
endif()

# lld links the large test programs several times faster than the default linker.
option(TESSALY_USE_LLD "Link with lld when it is installed" ON)
find_program(TESSALY_LLD ld.lld)
if(TESSALY_USE_LLD AND TESSALY_LLD)
  add_link_options(-fuse-ld=lld)
endif()
