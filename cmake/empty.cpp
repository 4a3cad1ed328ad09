// Placeholder so that a folder library without sources still builds.
