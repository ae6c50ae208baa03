/* The on-device speech engine: load a model, turn 16 kHz mono samples into text or into a JSON
 * text with word timings. Nothing is thrown across these entries: a failure returns null and
 * leaves its message in the calling thread's last error. */
#ifndef KELDRA_WHISPER_H
#define KELDRA_WHISPER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KELDRA_WHISPER_BUILDING)
#define KELDRA_WHISPER_API __attribute__((visibility("default")))
#else
#define KELDRA_WHISPER_API
#endif

typedef struct LocalWhisperEngine LocalWhisperEngine;

/* A new engine for the model at the path (UTF-8), or null. Free it with local_whisper_free. */
KELDRA_WHISPER_API LocalWhisperEngine* local_whisper_create(const char* model_path);
KELDRA_WHISPER_API void local_whisper_free(LocalWhisperEngine* engine);

/* The calling thread's last failure message, kept until its next failure; null when none. */
KELDRA_WHISPER_API const char* local_whisper_last_error(void);

/* Gives back a string returned by either transcribe entry. */
KELDRA_WHISPER_API void local_whisper_free_string(char* text);

/* One engine must not run on two threads at once. language and initial_prompt may be null. */
KELDRA_WHISPER_API char* local_whisper_transcribe(LocalWhisperEngine* engine, const float* samples,
                                                  size_t sample_count, const char* language,
                                                  const char* initial_prompt);
/* {"text":"...","words":[{"text":"...","start_ms":0,"end_ms":0,"seg":0},...]} */
KELDRA_WHISPER_API char* local_whisper_transcribe_words(LocalWhisperEngine* engine, const float* samples,
                                                        size_t sample_count, const char* language,
                                                        const char* initial_prompt);

/* Stops a run in progress on another thread; safe from any thread. */
KELDRA_WHISPER_API void local_whisper_cancel(LocalWhisperEngine* engine);

#ifdef __cplusplus
}
#endif

#endif
