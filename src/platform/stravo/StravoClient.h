/* Stream client library layer (live streams from stream media servers).
   So far only the library start and release that the module start-up calls;
   the stream calls are added with the live preview engine. */
#ifndef CORVANE_PLATFORM_STRAVO_STRAVOCLIENT_H
#define CORVANE_PLATFORM_STRAVO_STRAVOCLIENT_H

/* Starts the library (counted); 0 on success, -1 on failure. */
int InitStreamClientLib(void);
/* Releases one start; 0, or -1 when the library was not started. */
int FiniStreamClientLib(void);

#endif
