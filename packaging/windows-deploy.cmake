# What a Windows kestrim.exe loads, laid beside it in bin/ by the install step: Qt's DLLs, the
# plugins it loads at run time (in bin/<type>/, where Qt looks beside the program), the DLLs
# of libraries found through the prefixes (libxlsxwriter) and, in a MinGW build, the compiler's
# runtime. These are plain install rules, so a cross build (which has no windeployqt) and
# CPack's NSIS installer lay out the same files.

# The plugins: the window (qwindows), the window-less runs and tests (qoffscreen), the native
# style, the image formats of the icons and pictures, Windows' own TLS and the voices.
set(kestrim_plugin_targets
  QWindowsIntegrationPlugin QOffscreenIntegrationPlugin
  QWindowsVistaStylePlugin QModernWindowsStylePlugin
  QICOPlugin QJpegPlugin QGifPlugin
  QSchannelBackendPlugin QCertOnlyBackendPlugin QTlsBackendCertOnlyPlugin
  QTextToSpeechSapiPlugin QTextToSpeechWinRtPlugin)
set(kestrim_plugin_files "")
foreach(plugin IN LISTS kestrim_plugin_targets)
  if(TARGET Qt6::${plugin})
    get_target_property(type Qt6::${plugin} QT_PLUGIN_TYPE)
    install(FILES $<TARGET_FILE:Qt6::${plugin}> DESTINATION ${CMAKE_INSTALL_BINDIR}/${type})
    list(APPEND kestrim_plugin_files $<TARGET_FILE:Qt6::${plugin}>)
  endif()
endforeach()

# The DLLs the programs and plugins import, found by reading their import tables with objdump
# (windows-dlls.cmake) in Qt's bin folder, the prefixes' and, in a MinGW build, the compiler's.
get_target_property(kestrim_qtcore_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
if(NOT kestrim_qtcore_dll)
  get_target_property(kestrim_qtcore_dll Qt6::Core IMPORTED_LOCATION)
endif()
get_filename_component(kestrim_qt_bin "${kestrim_qtcore_dll}" DIRECTORY)
set(kestrim_dll_dirs "${kestrim_qt_bin}")
foreach(prefix IN LISTS CMAKE_PREFIX_PATH KESTRIM_WINSDK_PREFIX)
  list(APPEND kestrim_dll_dirs "${prefix}/bin")
endforeach()
if(MINGW)
  # libstdc++-6.dll and libgcc_s_seh-1.dll beside the compiler's libraries, libwinpthread-1.dll
  # with the MinGW-w64 headers' libraries.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE kestrim_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(kestrim_gcc_dir "${kestrim_libstdcxx}" DIRECTORY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE kestrim_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(kestrim_mingw_dir "${kestrim_winpthread}" DIRECTORY)
  list(APPEND kestrim_dll_dirs "${kestrim_gcc_dir}" "${kestrim_mingw_dir}")
endif()
find_program(KESTRIM_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump objdump REQUIRED)
install(CODE "
  set(KESTRIM_OBJDUMP \"${KESTRIM_OBJDUMP}\")
  set(KESTRIM_DLL_ROOTS \"$<TARGET_FILE:kestrim>;$<TARGET_FILE:kestrim-sim>;${kestrim_plugin_files}\")
  set(KESTRIM_DLL_DIRS \"${kestrim_dll_dirs}\")
  set(KESTRIM_DLL_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  include(\"${CMAKE_CURRENT_SOURCE_DIR}/windows-dlls.cmake\")
")
