// The App library has no code of its own: it is the union of the area libraries linked into it.
