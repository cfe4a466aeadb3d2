# shellcheck shell=bash
# The texts both scroll benchmarks show, each far wider than its row at the default size; no
# commas, which separate the fields of the Wine stand-in's sessions.
# shellcheck disable=SC2034
LONG_TITLE="Concerto for Orchestra in Five Movements - IV. Intermezzo interrotto (Allegretto)"
# shellcheck disable=SC2034
LONG_ARTIST="The Marble Harbour Philharmonic Orchestra and Chorus conducted by Quiet Lanterns"
