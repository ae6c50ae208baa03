# Speech for the speech tests and benchmarks: espeak-ng's klatt voice, resampled at build time to
# the 16 kHz 16-bit mono WAV the recorder cuts.

function(keldra_speech_fixture target output sentence)
  if(NOT TARGET resample16k)
    add_executable(resample16k ${PROJECT_SOURCE_DIR}/tests/support/speech/Resample16k.cpp)
    target_link_libraries(resample16k PRIVATE PkgConfig::FFMPEG)
    keldra_target_warnings(resample16k)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND espeak-ng -v en-us+klatt -w ${output}.22k.wav ${sentence}
    COMMAND resample16k ${output}.22k.wav ${output}
    DEPENDS resample16k
    COMMENT "Speaking ${output}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
endfunction()
