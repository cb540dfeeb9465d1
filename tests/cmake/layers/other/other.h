/* Declares one parameterless function that returns an int, without a body. */
int fx_other();
