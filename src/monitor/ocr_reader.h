// The third detector: what the FiveM window shows, read by the system's OCR
// engine on a worker at most every 5 s and collected here without waiting. It
// acts only on a disconnect screen, and on the platform's licence restriction.
#pragma once

// User-interface thread, first thing of every monitor tick.
void OcrReaderTick();
// At program end: a reading still running is asked to stop and waited for,
// for a bounded time.
void FinishOcrReading();
