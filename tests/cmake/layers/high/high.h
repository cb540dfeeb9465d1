/* Declares one parameterless function; repeated inclusion is harmless because redeclaring is
   legal. */
int fx_high();
