#pragma once

class TPresentationOpeners;

// Hands the openers the factories of the application windows that are part of the build.
void RegisterApplicationFactories(TPresentationOpeners &openers);
